// The page and the picture as files: the page carries the run (its typed texts, their stored
// values and how it ended), the picture says how the run ended and what was thinned; neither
// loads anything, and a failed write is reported.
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

// A record of `count` blocks walking along x1 from (4, 0).
BlockRecord Walk(int count) {
  BlockRecord record;
  Point point{}, base{};
  for (int i = 0; i < count; ++i) {
    // The walk moves only along x1: Walk(5) runs from (4, 0) to (8, 0). The base is set equal to
    // the point in every block.
    point[1] = RealFromInt(4 + i);
    base = point;
    SearchBlock block;
    // Only block 0 is a start, with no coordinate and no outcome; every later block is a
    // successful probe of x1.
    block.kind = i == 0 ? BlockKind::kStart : BlockKind::kProbe;
    block.coordinate = i == 0 ? 0 : 1;
    block.outcome = i == 0 ? ProbeOutcome::kNone : ProbeOutcome::kPlus;
    block.variableCount = 2;
    block.step = RealFromInt(1);
    block.evaluations = 3 * i + 1;
    block.value = RealFromInt(48 + i);
    // Each block points at the same two locals, so both must be filled in before OnBlock is
    // called, and neither outlives this function.
    block.point = &point;
    block.basePoint = &base;
    record.OnBlock(block);
  }
  return record;
}

PageRun TypedRun() {
  PageRun run;
  run.version = "1.0";
  // The texts are n, x1, x2 and the step. Two of them differ from the stored values below ("0.1"
  // against 0.1000000000001, "+2" against 2), so a page that mixed up the two sets would fail the
  // test.
  run.typed = {"2", "5", "0.1", "+2"};
  run.variableCount = 2;
  run.start = {5, 0.1000000000001};
  run.step = 2;
  return run;
}

template <typename Write>
std::string Written(Write write) {
  test::TempDir dir;
  const std::string path = dir.File("out");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  EXPECT_TRUE(write(file));
  // Closing flushes what stdio still buffers, so it must come before ReadFile. The directory is
  // removed only after the returned text has been read.
  std::fclose(file);
  return test::ReadFile(path);
}

std::string Page(const PageRun& run, const RunEnding& ending, int64_t blocks) {
  return Written([&](std::FILE* f) { return WritePage(run, ending, blocks, f); });
}

std::string Picture(const BlockRecord& record, const RunEnding& ending) {
  return Written([&](std::FILE* f) { return WritePicture(record, ending, f); });
}

TEST(Page, CarriesTheRunAndHowItEnded) {
  struct Case {
    RunEnding ending;
    int64_t blocks;
    std::string data;
  };
  // The text stops inside the outer object, right after the "ending" key. Each case adds its own
  // ending object, and the search below adds the closing brace.
  const std::string run =
      "{\"version\":\"1.0\",\"inputs\":[\"2\",\"5\",\"0.1\",\"+2\"],"
      "\"stored\":{\"n\":2,\"x\":[5,0.1000000000001],\"step\":2},\"ending\":";
  const std::vector<Case> cases = {
      {{RunEnding::Kind::kFinished, 0}, 37, "{\"kind\":\"finished\",\"error\":0,\"blocks\":37}"},
      {{RunEnding::Kind::kRunError, 205}, 1, "{\"kind\":\"error\",\"error\":205,\"blocks\":1}"},
      {{RunEnding::Kind::kInterrupted, 0},
       12,
       "{\"kind\":\"interrupted\",\"error\":0,\"blocks\":12}"},
      {{RunEnding::Kind::kOutputClosed, 0},
       0,
       "{\"kind\":\"outputClosed\",\"error\":0,\"blocks\":0}"},
  };
  for (const Case& c : cases) {
    const std::string page = Page(TypedRun(), c.ending, c.blocks);
    // The text looked for spans the whole element, from its opening tag to its closing one, so
    // anything extra in the data would fail the test too.
    EXPECT_NE(page.find("<script type=\"application/json\" id=\"hj-data\">" + run + c.data +
                        "}</script>"),
              std::string::npos)
        << c.data;
  }
}

TEST(Page, ATypedTextCannotEndItsElement) {
  PageRun run = TypedRun();
  run.typed = {"</script><b>\"\\", "\x1b\x80"};
  const std::string page = Page(run, {}, 0);
  EXPECT_NE(page.find("[\"\\u003c/script\\u003e\\u003cb\\u003e\\\"\\\\\",\"\\u001b\\u0080\"]"),
            std::string::npos);
}

TEST(Picture, SaysHowTheRunEndedAndWhatWasThinned) {
  const std::vector<std::pair<RunEnding, std::string>> cases = {
      {{RunEnding::Kind::kFinished, 0}, "Поиск завершён: минимум найден."},
      {{RunEnding::Kind::kRunError, 205},
       "число по модулю превысило наибольшее допустимое значение (переполнение, ошибка 205)"},
      {{RunEnding::Kind::kInterrupted, 0}, "прерван пользователем (Ctrl-C)"},
      {{RunEnding::Kind::kOutputClosed, 0}, "вывод закрыт"},
  };
  const BlockRecord record = Walk(5);
  for (const auto& [ending, text] : cases) {
    EXPECT_NE(Picture(record, ending).find(text), std::string::npos) << text;
  }
  EXPECT_NE(Picture(Walk(10), {}).find("Показаны все блоки прогона: 10."), std::string::npos);
  // Ten blocks are all shown, but 250001 are too many: the picture must then give the full count
  // as well as the step, here every 2nd block.
  const std::string thinned = Picture(Walk(250001), {});
  EXPECT_NE(thinned.find("Прогон прорежен (блоков в нём: 250001)"), std::string::npos);
  EXPECT_NE(thinned.find("каждый 2-й"), std::string::npos);
}

TEST(Views, LoadNothing) {
  const std::string page = Page(TypedRun(), {}, 20);
  // The engine's loader has a fetch of its module that the page never takes (it is in the page,
  // and the policy refuses any connection); the browser tests see that nothing is asked for.
  // A script's own property of that name ("a.href=" of a download's link, as its minified text
  // writes it) is no reference.
  auto referenceAt = [&](std::string_view reference) {
    for (size_t at = page.find(reference); at != std::string::npos;
         at = page.find(reference, at + 1)) {
      if (at == 0 || page[at - 1] != '.') return at;
    }
    return std::string::npos;
  };
  for (const char* reference : {"http:", "https:", "src=", "href=", "@import", "url("}) {
    EXPECT_EQ(referenceAt(reference), std::string::npos) << reference;
  }
  EXPECT_EQ(page_template::kPolicy.find("connect-src"), std::string::npos);
  // The policy allows the style and the scripts by their hashes only.
  EXPECT_TRUE(page_template::kPolicy.starts_with("default-src 'none'; script-src 'sha256-"));
  EXPECT_EQ(page_template::kPolicy.find("unsafe-inline"), std::string::npos);
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                      std::string(page_template::kPolicy) + "\">"),
            std::string::npos);
  const std::string picture = Picture(Walk(20), {});
  EXPECT_EQ(picture.find("href"), std::string::npos);
  EXPECT_EQ(picture.find("<script"), std::string::npos);
}

TEST(Views, AFailedWriteIsReported) {
  // /dev/full refuses every write, but stdio may hold a small file in its buffer until a flush.
  // The counts cover an empty, a short and a long record, so an error that shows only at the flush
  // must be noticed too, before the writer returns.
  for (const int count : {0, 3, 60000}) {
    const BlockRecord record = Walk(count);
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(WritePicture(record, RunEnding{}, full)) << count;
    std::fclose(full);
  }
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(WritePage(TypedRun(), RunEnding{}, 3, full));
  std::fclose(full);
}

}  // namespace
}  // namespace hj
