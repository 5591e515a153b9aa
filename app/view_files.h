// The files that show the search (--html, --svg, --csv) through the run.
//
// Before the dialogue each file is checked; when the search starts they are created under
// temporary names and hear its blocks; when the search has ended (finished, by error 205, by a
// Ctrl-Break or a closed output) they are completed and renamed. A run that ends before the search
// leaves no file and existing files as they were. SIGTERM and SIGHUP keep the table's whole rows
// and remove the page and the picture.
#pragma once

#include "app/command_line.h"
#include "app/fan_out.h"
#include "console/console.h"
#include "searchview/page.h"
#include "searchview/run_ending.h"

namespace hj {

// Checks every file the command line names; on a failure writes its one-line error on standard
// error and returns false.
bool CheckViewFiles(const CommandLine& line);
// The run the page carries: its typed texts and their stored values, set before the search.
void SetPageRun(PageRun run);
// Creates the files for a search of n variables and adds their listeners.
void StartViewFiles(FanOutListener& listeners, int variableCount);
// Completes the files for a search that has ended; does nothing before StartViewFiles or twice.
void FinishViewFiles(const RunEnding& ending);
// True when a file could not be created or written.
bool ViewFilesFailed();
// Writes each file's failure to standard error once; true when there was one.
bool ReportViewFileErrors();
// The console's end hook: completes the files as the cause asks, reports their failures.
void EndViewFiles(console::EndCause cause);

}  // namespace hj
