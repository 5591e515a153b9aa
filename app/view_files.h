// The files that show the search (--html, --svg, --csv) through the run.
//
// Before the dialogue each file is checked (a device or a FIFO is opened then); when the search
// starts they are created unnamed and hear its blocks; when the search has ended (finished, by
// error 205, by a Ctrl-Break or a closed output) they are completed and named. A run that ends
// before the search leaves no file and existing files as they were. SIGTERM and SIGHUP keep the
// table's whole rows and drop the page and the picture, at any moment: the end hook is set before
// the first file exists.
#pragma once

#include <string>

#include "app/command_line.h"
#include "app/fan_out.h"
#include "console/console.h"
#include "optim/search.h"
#include "searchview/page.h"
#include "searchview/run_ending.h"

namespace hj {

// Checks every file the command line names; on a failure writes its one-line error on standard
// error and returns false.
bool CheckViewFiles(const CommandLine& line);
// Creates the files for the search about to start from `start` (its count, start point and
// step) and adds their listeners.
void StartViewFiles(FanOutListener& listeners, const SearchData& start);
// What overflowed, in UTF-8, for the picture of a run that ends by an overflow.
void SetViewFilesExplanation(std::string explanation);
// The run the page carries: its typed texts and their stored values, set before the search.
void SetPageRun(PageRun run);
// Completes the files for a search that has ended; does nothing before StartViewFiles or twice.
void FinishViewFiles(const RunEnding& ending);
// True when a file could not be created or written.
bool ViewFilesFailed();
// Writes each file's failure to standard error once; true when there was one.
bool ReportViewFileErrors();
// The console's end hook: completes the files as the cause asks, reports their failures.
void EndViewFiles(console::EndCause cause);

}  // namespace hj
