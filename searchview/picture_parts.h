// What the parts of the picture share, private to searchview/: the colours of its marks, its
// numbers and texts as SVG writes them, and the plane that picture.cpp frames with the problem,
// the run's inputs and result and the legend; the plane is drawn in picture_plane.cpp.
#pragma once

#include <string>
#include <string_view>

#include "searchview/block_record.h"

namespace hj::picture {

// The colours, each with a contrast of at least 3:1 against the white of the region and the
// pale shading outside it (tested): lines a projector still shows.
constexpr const char* kOutside = "#f4e1e1";  // the shading outside the region, under its hatching
constexpr const char* kHatch = "#9a2a2a";
constexpr const char* kContour = "#2f6688";
constexpr const char* kBoundary = "#b71c1c";
constexpr const char* kProbe = "#555555";
constexpr const char* kPattern = "#b35900";
constexpr const char* kReturn = "#7a3fc0";
constexpr const char* kPoint = "#333333";
constexpr const char* kStart = "#007a00";
constexpr const char* kFound = "#0050ff";
constexpr const char* kCurve = "#1a1a1a";

// A number to a hundredth, as the picture writes its pixel coordinates.
std::string Number(double v);

// The text with XML's special characters escaped and no control character.
std::string Escaped(std::string_view text);

// The plane as drawn, and what the legend must name of it.
struct PlaneDrawing {
  std::string svg;
  int labelledContours = 0;  // the contour lines with their values written beside them
  bool patterns = false;     // a pattern move is drawn
  bool returns = false;      // a return to the base point is drawn
};

// The plane of the kept blocks, in its own frame of plane::kWidth by plane::kHeight pixels, with
// its axes: the contour map and the region of x1 and x2, or with one variable (`graph`) the graph
// of f along x1; the path over it, its start, and when the run `finished` the point found, the
// base point of `lastBlock`.
PlaneDrawing DrawPlane(const BlockRecord& record, const BlockSnapshot& lastBlock, bool graph,
                       bool finished);

}  // namespace hj::picture
