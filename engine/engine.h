// The engine: the program's own dialogue reader, search, trace writer, report, block record and
// plane geometry behind a small C interface, built into a WebAssembly module for the page.
//
// A run is made from the typed texts of a run: its lines, one after another, as the program's
// dialogue would read them; where they end, the input ends. It ends as the program's run does:
// finished with its report, or with run-time error 106 or 201 (a refused input) or 205 (an
// overflow in the search, the blocks so far kept), each with the program's explanation.
//
// Texts are UTF-8, ended by a zero byte, and valid until the next call that makes them. Numbers
// are the exact doubles of the Reals. Every call after a run reads that run.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Runs the search from `length` bytes typed, read as the program reads the same bytes from a
// pipe: through its line editor (its erasing, recall, ignored keys and 126 characters), a line
// ending at LF, CR LF or a lone CR, the last line without an end still a line. With `keepTrace`
// the whole trace is kept as text.
// Returns 0 when the search finished, else the run-time error number, or HJ_OUT_OF_MEMORY when
// the module's memory ran out: that run then keeps nothing but its message, "не хватило памяти:"
// with the blocks it had gone through and the memory it held, and the next run has all the
// memory again. Every 65,536 blocks the
// module's onProgress (a function given to the module's factory) hears the count of blocks.
int hj_run(const char* lines, int length, int keepTrace);
// Not one of the program's run-time errors, which are below 256.
#define HJ_OUT_OF_MEMORY 1000
// The same run stopped after `lastBlock` blocks (0 stops it before the first; a negative count
// never), as a Ctrl-C or a closed output stops the program's: the blocks so far kept, no
// report. Returns -1 when it was stopped there, else as hj_run.
int hj_run_until(const char* lines, int length, int keepTrace, double lastBlock);

// The end of a run from the same lines, without its trace or record: the search alone (see
// optim/run_end.h), 4 + n doubles: how it ended (0 finished, 205 an overflow, 106 or 201 a refused
// input), its class of end (0 overflow, 1 never feasible, 2 the minimum, 3 stopped by resolution,
// 4 on a boundary, 5 other), the active constraints of a boundary (bit i for constraint i of
// the problem), the count of evaluations, the count of blocks, f, then the n coordinates of the
// point found (none after an overflow or a refusal). It reads no run and leaves the last one.
const double* hj_run_end(const char* lines, int length);
// The class of the last hj_run_end as --ends writes it ("minimum", "boundary:x1+x2>=4").
const char* hj_end_class_text(void);

// Whether the runs from now on make the table too (they do not at first).
void hj_make_table(int make);
// The table of the last run made with it, byte for byte as --csv writes it for the same inputs:
// the header and a row for every block, up to an overflow or the stop; "" when no table was made
// or the search did not start (a refused input).
const char* hj_table(void);

// "Runtime error 205" (no place: that is the native program's), or "" after a finished run.
const char* hj_error_message(void);
// The line that explains the error, "" after a finished run.
const char* hj_explanation(void);
// The whole trace so far, each line ended by '\n' (kept with keepTrace only).
const char* hj_trace(void);
// The transcript before the search as a pipe gets it: the title, the dialogue's lines and each
// typed line read, each ended by '\n' (up to the refused input, after a refusal).
const char* hj_transcript_head(void);
// The report's lines, each ended by '\n'; "" unless the search finished.
const char* hj_report(void);

// The inputs as read, their exact doubles: the count (0 when it was not read), the n coordinates
// of the start, the step (when all were read: 2 + n doubles).
const double* hj_inputs(void);

int hj_variable_count(void);
double hj_total_blocks(void);  // every block of the run
int hj_kept_blocks(void);      // the blocks kept: all up to 200,000, then thinned in the middle
double hj_middle_stride(void);

// Kept block `index` (0 to hj_kept_blocks() - 1) as doubles: its number (from 1), kind (0
// start, 1 probe, 2 pattern move, 3 return to the base point, 4 step reduction), coordinate,
// probe outcome (0 none, 1 +step, 2 -step, 3 unchanged), pattern mode (0 or 1), whether it has a
// point (0 or 1), evaluations, step, value, base value, then the n coordinates of its point and
// the n of its base point: 10 + 2n doubles.
const double* hj_block(int index);
// The trace lines of kept block `index`, each ended by '\n'.
const char* hj_block_lines(int index);
// The trials of kept block `index`: their count (0, or 1 to 2 for a probe), then for each the
// coordinate tried and the value there.
const double* hj_trials(int index);

// The facts the page reads by name, as JSON: "kinds" (a block kind's name to its number, as
// the columns give it), "outcomes", "modes", "endings" (a run's ending's name, as the page's
// data names it, to the number hj_picture and hj_ending_text take; "stopped" is the page's own
// stop), "stopped" (what hj_run_until returns for a stop), "errors" (the run-time errors' names
// to their numbers), "gaps" (the names of hj_value_gaps's kinds), "head" and "tail" (the blocks
// a thinned run keeps whole at each end), "penalty" and "threshold" (their doubles).
const char* hj_names(void);
// The kept blocks of the run as columns, filled by one call: the doubles of each column in turn,
// hj_kept_blocks() doubles each, in the order of hj_column_names().
const double* hj_columns(void);
// The columns' names, as a JSON array: "number", "kind", "coordinate", "outcome", "mode",
// "hasPoint", "evaluations", "step", "value", "baseValue", "pointFeasible" (1, 0, or -1 for a
// block without a point), "baseFeasible" (1 or 0, by the constraints), "gap" and "gapKind" (as
// hj_value_gaps gives them), then "x1" to "xn" and "base1" to "basen".
const char* hj_column_names(void);
// Kept block `index` worded from the record alone, as the JSON object searchview/block_words.h
// describes; its title is for block `requested` when that is a number (NaN for none). "" when
// there is no such block.
const char* hj_block_words(int index, double requested);
// The trace lines of every kept block, one after another, each ended by '\n'.
const char* hj_kept_trace(void);
// The kept blocks as bytes (hj_packed_size() of them), for another engine to adopt.
const unsigned char* hj_packed_record(void);
int hj_packed_size(void);
// Takes the blocks another engine packed as the current run's, for the calls that read the kept
// blocks (the columns, the words, the trace, the gaps, the bounds, the thinning); 1, or 0 when the
// bytes are not such a record.
int hj_adopt_record(const unsigned char* bytes, int size);
// How a run ended, in a sentence: `ending` as hj_names() numbers it, the error's number, whether
// the point found is in the region, and the blocks after which a stopped run stopped.
const char* hj_ending_text(int ending, int errorNumber, int feasible, double blocks);
// Which blocks the current run kept, in a sentence.
const char* hj_thinning_text(void);
// The language of the sentences above and of the blocks' words from now on: "en" English, any
// other code Russian (as at first). The picture, the trace and the report stay Russian.
void hj_language(const char* code);
// For a long run's value chart: each kept block's base value less the last kept block's, as
// two doubles a block, the difference and what it is: 0 above the end's value (drawn to scale),
// 1 equal to it (zero, which a log scale cannot draw), 2 the penalty (the base point outside the
// region, its value not drawn to scale), 3 below the end's value. The difference is the exact
// one of the two Reals, rounded once to a double.
const double* hj_value_gaps(void);
// The blocks of the whole run by kind, as 5 doubles: starts, probes, pattern moves, returns to
// the base point and step reductions (they add up to hj_total_blocks()).
const double* hj_kind_counts(void);
// Where a thinned run left blocks out, as 4 doubles: the count left out, the first and the last
// block number left out, and the stride of the kept middle; 0, 0, 0, 1 when none was.
const double* hj_left_out(void);
// Whether the point found lies in the region by the constraints: 1 or 0; -1 when the search did
// not finish.
int hj_result_feasible(void);
// How far the point found is from the problem's constrained minimum: 1 (or 0 when the search did
// not finish, or has fewer coordinates than the value reads), then |x - minimum| over the
// coordinates the value reads, and the value found less the minimum value.
const double* hj_result_distance(void);

// The reading form of a number: four significant digits, in exponent form below 1E-3 and from
// 1E6 ("0.2", "44", "1E-8", "1.7E38").
const char* hj_reading(double value);
// The exact value of a number: the shortest text that reads back as the same double, as the
// table writes it ("0.30000000000000004", "1.7014118346046923e+38").
const char* hj_exact(double value);

// The test problem, for the page's header, as JSON: {"value": its text, "constraints": [texts],
// "penalty": the double of the penalty, "penaltyText": its reading form, "threshold": the
// double of 1E-8, "thresholdText", "minimum": [3, 1], "minimumValue": 44, "valueCoordinates":
// the count of the coordinates the value reads (from x1; the others do not enter it)}.
const char* hj_problem(void);

// The box around the kept path, as 6 doubles: whether a block was kept (1 or 0), the least and
// the greatest x1, the least and the greatest x2, the first block's step.
const double* hj_path_bounds(void);
// The view around such a box for a plane of that size in pixels, which shows the whole kept path
// of the run the box is of: its centre and width. It reads no run.
const double* hj_fitted_view(double any, double lo1, double hi1, double lo2, double hi2,
                             double step, int pixelsWide, int pixelsHigh);
// The geometry of a view (centre, width in x1 units, size in pixels), with the contour of the
// value `extraLevel` too when it lies in the view's range: the number of doubles, written at
// hj_view_data(), which hold in turn
//   the contour count, then for each: its segment count and 4 doubles (x0, y0, x1, y1) each;
//   the feasible polygon's vertex count and 2 doubles each;
//   the boundary segment count and 4 doubles each;
//   the ticks' spacing, the x1 tick count and the ticks, the x2 tick count and the ticks;
//   the contours' label count and 3 doubles each: the label's place (x, y) and its level.
// Pixels count from the top left corner.
int hj_view(double cx, double cy, double width, int pixelsWide, int pixelsHigh, double extraLevel);
const double* hj_view_data(void);
// The values of the contours of the last hj_view, in the order of its contours: their count,
// then each value (for labels; the value `extraLevel` as it was given).
const double* hj_contour_levels(void);

// The graph of f along x1, as a run of one variable is drawn, in a view of x1 (its centre and
// width) of that size in pixels, its range of values fitted to the curve there: the number of
// doubles, written at hj_view_data(), which hold in turn
//   the values at the bottom and at the top edge;
//   the curve's vertex count and 2 doubles (x, y) each;
//   the count of the stretches outside the region and 2 doubles (x0, x1) each;
//   the count of the region's edges in the view and the x of each;
//   the x1 ticks' spacing, their count and 2 doubles (x, value) each; the same for the ticks of
//   the values (y, value).
// Pixels count from the top left corner; x1 maps onto the columns as on the plane.
int hj_line_view(double cx, double width, int pixelsWide, int pixelsHigh);
// The pixel row of the graph's point at x1 in that view.
double hj_line_y(double cx, double width, int pixelsWide, int pixelsHigh, double x1);
// A tick's label, on the plane and on the graph: its value with the digits its spacing needs
// ("2.5", "4.00005", "3.000000002", "2.5E-7").
const char* hj_tick_text(double value, double spacing);

// The picture of the run, as --svg writes it, for a run that ended so (0 finished, 1 run-time
// error, 2 interrupted or stopped, 3 output closed; hj_names() names them); "" when it could not
// be made.
const char* hj_picture(int endingKind);

#ifdef __cplusplus
}
#endif
