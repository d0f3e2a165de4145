// layout.h: where a dialog template's controls go on a text screen, in cells.
//
// Templates were drawn in dialog units for a proportional font, where most
// letters are narrower than the four units of a cell; mapping x/4 alone cuts
// labels short. The layout keeps the template's rows and columns but pushes
// columns right until every control's whole text can be read, and widens the
// dialog to fit. It is a pure function of the template.
#pragma once

#include <string>
#include <vector>

#include "platform/resource.h"

namespace w16 {

// What a control is drawn as in a cell layout.
enum class CellKind {
  StaticLeft,
  StaticCentre,
  StaticRight,
  CheckBox,
  Button,
  Icon,  // a static showing a system icon: kIconCells cells, "(!)"
};
constexpr int kIconCells = 3;

struct ControlCells {
  CellKind kind;
  int column, row;  // of the control's cells, relative to the client area
  int width;        // cells the control owns on its row (its text is drawn
                    // inside them, clipped to the client area)
  int height;       // rows: 1, but a centred static (which wraps its words)
                    // keeps the ceil(cy/8) rows of its template height
};

struct DialogCells {
  int width, height;                   // of the client area, in cells
  std::vector<ControlCells> controls;  // in template order
};

// Half-to-even rounding of n/d (d > 0), as the layout uses for columns.
int round_div(int n, int d);
// floor(n/d) for d > 0, also for negative n.
int floor_div(int n, int d);

// The kind a control is drawn as, from its class and style.
CellKind cell_kind(const ControlTemplate& control);

// Lays out `dialog`: rows floor(y/8); the client area ceil(cy/8) rows; left
// edges closer than 3 units share a column, placed at round(x/4) of its
// leftmost edge and pushed right as far as needed so that the text of every
// control ends at least one cell before the next control on its row; push
// buttons of one column share the widest width, and so do controls of one
// column and kind whose template widths are equal; the client area widens to
// fit its widest row plus one cell. A static whose template text is a number
// is given room for ten digits.
//
// `framed`: every control also gets room for a frame one cell outside its
// cells, clear of every other control's cells and of the client area's own
// edge: controls of a row stand three cells apart (frame, gap, frame), a
// row that would run into the frame of a control above it moves down (the
// rows below it with it; two frames may share the row between them), and
// nothing comes nearer than two cells to the client area's edge.
DialogCells layout_dialog(const DialogTemplate& dialog, bool framed = false);

// The box of a check box: "[X]", "[ ]", greyed (state 2) "[░]".
const char* check_box_mark(int state);
// The cells of a check box: "[X] C", "[ ] C", greyed (state 2) "[░] C".
std::string check_box_cells(int state, const std::string& text);
// A push button filling `width` cells: "[  Ok  ]" (the text centred; a text
// too long for the width is cut).
std::string button_cells(const std::string& text, int width);

// Dialog units to cells, as MapDialogRect gives them on the terminal:
// x/4 rounded half to even, y/8 rounded down.
RECT dialog_units_to_cells(const RECT& units);

}  // namespace w16
