// The page and the picture as files: what they say of the run's end and of thinning, that they
// load nothing, and that a failed write is reported.
#include "searchview/page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "searchview/page_template.h"
#include "searchview/picture.h"
#include "tests/support/harness.h"

namespace hj {
namespace {

using Writer = bool (*)(const BlockRecord&, const RunEnding&, std::FILE*);
// The picture with its inputs taken from the record.
constexpr Writer kPicture = static_cast<Writer>(WritePicture);

// A record of `count` blocks walking along x1 from (4, 0).
BlockRecord Walk(int count) {
  BlockRecord record;
  Point point{}, base{};
  for (int i = 0; i < count; ++i) {
    point[1] = RealFromInt(4 + i);
    base = point;
    SearchBlock block;
    block.kind = i == 0 ? BlockKind::kStart : BlockKind::kProbe;
    block.coordinate = i == 0 ? 0 : 1;
    block.outcome = i == 0 ? ProbeOutcome::kNone : ProbeOutcome::kPlus;
    block.variableCount = 2;
    block.step = RealFromInt(1);
    block.evaluations = 3 * i + 1;
    block.value = RealFromInt(48 + i);
    block.point = &point;
    block.basePoint = &base;
    record.OnBlock(block);
  }
  return record;
}

std::string Written(Writer write, const BlockRecord& record, const RunEnding& ending) {
  test::TempDir dir;
  const std::string path = dir.File("out");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  EXPECT_TRUE(write(record, ending, file));
  std::fclose(file);
  return test::ReadFile(path);
}

TEST(Views, SayHowTheRunEnded) {
  struct Case {
    RunEnding ending;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{RunEnding::Kind::kFinished, 0}, "Поиск завершён: минимум найден."},
      {{RunEnding::Kind::kRunError, 205}, "ошибкой времени выполнения 205"},
      {{RunEnding::Kind::kInterrupted, 0}, "прерван пользователем (Ctrl-C)"},
      {{RunEnding::Kind::kOutputClosed, 0}, "вывод закрыт"},
  };
  const BlockRecord record = Walk(5);
  for (const Case& c : cases) {
    for (const Writer write : {WritePage, kPicture}) {
      EXPECT_NE(Written(write, record, c.ending).find(c.text), std::string::npos) << c.text;
    }
  }
}

TEST(Views, SayWhatWasThinned) {
  const std::string all = Written(WritePage, Walk(10), RunEnding{});
  EXPECT_NE(all.find("Показаны все блоки прогона: 10."), std::string::npos);
  const std::string thinned = Written(WritePage, Walk(250001), RunEnding{});
  EXPECT_NE(thinned.find("Прогон из 250001 блоков прорежен"), std::string::npos);
  EXPECT_NE(thinned.find("каждый 2-й"), std::string::npos);
}

TEST(Views, LoadNothing) {
  const std::string page = Written(WritePage, Walk(20), RunEnding{});
  for (const char* reference : {"http:", "https:", "src=", "href=", "@import", "url(", "fetch("}) {
    EXPECT_EQ(page.find(reference), std::string::npos) << reference;
  }
  // The policy allows the style and the scripts by their hashes only.
  EXPECT_TRUE(page_template::kPolicy.starts_with("default-src 'none'; script-src 'sha256-"));
  EXPECT_EQ(page_template::kPolicy.find("unsafe-inline"), std::string::npos);
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                      std::string(page_template::kPolicy) + "\">"),
            std::string::npos);
  const std::string picture = Written(kPicture, Walk(20), RunEnding{});
  EXPECT_EQ(picture.find("href"), std::string::npos);
  EXPECT_EQ(picture.find("<script"), std::string::npos);
}

TEST(Views, AFailedWriteIsReported) {
  for (const int count : {0, 3, 60000}) {
    const BlockRecord record = Walk(count);
    for (const Writer write : {WritePage, kPicture}) {
      std::FILE* full = std::fopen("/dev/full", "wb");
      ASSERT_NE(full, nullptr);
      EXPECT_FALSE(write(record, RunEnding{}, full)) << count;
      std::fclose(full);
    }
  }
}

}  // namespace
}  // namespace hj
