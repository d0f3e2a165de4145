// layout.cpp: the dialog-unit-to-cell layout of a template.
#include "platform/display/tty/layout.h"

#include <algorithm>
#include <cstring>

#include "platform/user/control_style.h"

namespace w16 {

int floor_div(int n, int d) {
  int q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}

int round_div(int n, int d) {
  int q = floor_div(n, d);
  int r = n - q * d;  // 0 <= r < d
  if (2 * r > d || (2 * r == d && (q & 1))) ++q;
  return q;
}

CellKind cell_kind(const ControlTemplate& control) {
  switch (control_kind(control.kind, control.style)) {
    case ControlKind::StaticLeft:
      return CellKind::StaticLeft;
    case ControlKind::StaticCentre:
      return CellKind::StaticCentre;
    case ControlKind::StaticRight:
      return CellKind::StaticRight;
    case ControlKind::Icon:
      return CellKind::Icon;
    case ControlKind::CheckBox:
      return CellKind::CheckBox;
    case ControlKind::PushButton:
      break;
  }
  return CellKind::Button;
}

namespace {

int text_length(const char* text) {
  return text ? static_cast<int>(std::strlen(text)) : 0;
}

bool is_number(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Cells a control's text needs from the control's column: where its text
// ends, relative to the column.
int text_extent(const ControlTemplate& control, const ControlCells& cells) {
  int length = text_length(control.text);
  switch (cells.kind) {
    case CellKind::CheckBox:
      return 4 + length;
    case CellKind::Button:
    case CellKind::StaticRight:
      return cells.width;
    case CellKind::StaticCentre:
      return (cells.width - length) / 2 + length;
    case CellKind::StaticLeft:
      // The field keeps the whole width its template gives it: the program
      // writes longer texts into it (a path, an archive's name).
      return cells.width;
    case CellKind::Icon:
      return kIconCells;
  }
  return length;
}

int own_width(const ControlTemplate& control, CellKind kind) {
  int template_width = round_div(control.cx, 4);
  int length = text_length(control.text);
  switch (kind) {
    case CellKind::CheckBox:
      return std::max(template_width, 4 + length);
    case CellKind::Button:
      return std::max(template_width, length + 2);
    case CellKind::StaticLeft:
      return std::max(template_width,
                      is_number(control.text) ? std::max(length, 10) : length);
    case CellKind::Icon:
      return kIconCells;
    default:
      return std::max(template_width, length);
  }
}

}  // namespace

namespace {

// The cells a control's frame must stand clear of: its own width or its
// text, whichever reaches further.
int span(const ControlTemplate& control, const ControlCells& cells) {
  return std::max(cells.width, text_extent(control, cells));
}

// Moves rows down so that every control has a free row above and below
// it, where its frame goes. Controls of one template row move together.
void make_room_for_frames(const DialogTemplate& dialog, DialogCells* out) {
  const int n = dialog.control_count;
  std::vector<int> rows;
  for (const ControlCells& c : out->controls) rows.push_back(c.row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<int> moved(n);
  std::vector<bool> placed(n, false);
  int last_row = 0, last_moved = 0;
  for (std::size_t g = 0; g < rows.size(); ++g) {
    const int row = rows[g];
    // Two rows to the client area's top edge; the template's spacing kept.
    int at = g == 0 ? std::max(row, 2) : last_moved + (row - last_row);
    for (int j = 0; j < n; ++j) {
      if (out->controls[j].row != row) continue;
      const ControlCells& cj = out->controls[j];
      for (int k = 0; k < n; ++k) {
        if (!placed[k]) continue;
        const ControlCells& ck = out->controls[k];
        // Frames one cell outside each: overlapping columns need the row
        // after the upper control's frame row, which they may share.
        const bool overlap =
            cj.column - 1 < ck.column + span(dialog.controls[k], ck) + 1 &&
            ck.column - 1 < cj.column + span(dialog.controls[j], cj) + 1;
        if (overlap) at = std::max(at, moved[k] + ck.height + 1);
      }
    }
    for (int j = 0; j < n; ++j) {
      if (out->controls[j].row != row) continue;
      moved[j] = at;
      placed[j] = true;
    }
    last_row = row;
    last_moved = at;
  }
  const int shift = rows.empty() ? 0 : last_moved - last_row;
  out->height += shift;
  for (int i = 0; i < n; ++i) {
    out->controls[i].row = moved[i];
    out->height = std::max(out->height, moved[i] + out->controls[i].height + 2);
  }
}

}  // namespace

DialogCells layout_dialog(const DialogTemplate& dialog, bool framed) {
  DialogCells out;
  int n = dialog.control_count;
  out.controls.resize(n);
  for (int i = 0; i < n; ++i) {
    const ControlTemplate& c = dialog.controls[i];
    ControlCells& cells = out.controls[i];
    cells.kind = cell_kind(c);
    cells.row = floor_div(c.y, 8);
    cells.width = own_width(c, cells.kind);
    cells.column = round_div(c.x, 4);
    cells.height =
        cells.kind == CellKind::StaticCentre ? std::max(1, (c.cy + 7) / 8) : 1;
  }

  // Columns: a centred static is placed by its middle, so its left edge
  // makes no column; it stands alone. Every other left edge joins the
  // column of an edge less than 3 units to its left.
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return dialog.controls[a].x < dialog.controls[b].x;
  });
  std::vector<std::vector<int>> columns;
  int last_x = 0;
  bool open_column = false;
  for (int i : order) {
    const ControlTemplate& c = dialog.controls[i];
    bool alone = out.controls[i].kind == CellKind::StaticCentre;
    if (!alone && open_column && c.x - last_x < 3) {
      columns.back().push_back(i);
    } else {
      columns.push_back({i});
      open_column = !alone;
    }
    if (!alone) last_x = c.x;
  }

  // What a control takes on its row, and the cells after it before the
  // next one: one blank; framed, its frame, a blank and the next frame.
  auto reach = [&](int j) {
    return framed ? span(dialog.controls[j], out.controls[j]) + 3
                  : text_extent(dialog.controls[j], out.controls[j]) + 1;
  };
  std::vector<bool> placed(n, false);
  for (const std::vector<int>& column : columns) {
    int at = round_div(dialog.controls[column.front()].x, 4);
    if (framed) at = std::max(at, 2);
    for (int k : column) {
      for (int j = 0; j < n; ++j) {
        if (!placed[j] || out.controls[j].row != out.controls[k].row) continue;
        at = std::max(at, out.controls[j].column + reach(j));
      }
    }
    // Controls of one column that the template draws equally wide stay
    // so (and its push buttons all are): a column of labels, fields or
    // buttons lines up on both edges, its frames too.
    auto same_width = [&](int a, int b) {
      const ControlCells& x = out.controls[a];
      const ControlCells& y = out.controls[b];
      if (x.kind != y.kind) return false;
      return x.kind == CellKind::Button ||
             dialog.controls[a].cx == dialog.controls[b].cx;
    };
    for (int k : column) {
      int width = out.controls[k].width;
      for (int j : column)
        if (same_width(j, k)) width = std::max(width, out.controls[j].width);
      out.controls[k].width = width;
    }
    for (int k : column) {
      out.controls[k].column = at;
      placed[k] = true;
    }
  }

  out.width = round_div(dialog.cx, 4);
  out.height = (dialog.cy + 7) / 8;
  for (int i = 0; i < n; ++i) {
    // Framed: the frame and the client area's edge after the control.
    int end = framed ? out.controls[i].column + reach(i) - 1
                     : out.controls[i].column + reach(i);
    out.width = std::max(out.width, end);
  }
  if (framed) make_room_for_frames(dialog, &out);
  return out;
}

const char* check_box_mark(int state) {
  return state == 1 ? "[X]" : state == 2 ? "[\u2591]" : "[ ]";
}

std::string check_box_cells(int state, const std::string& text) {
  return std::string(check_box_mark(state)) + " " + text;
}

std::string button_cells(const std::string& text, int width) {
  int inner = std::max(0, width - 2);
  std::string shown = text.substr(0, inner);
  int left = (inner - static_cast<int>(shown.size())) / 2;
  int right = inner - static_cast<int>(shown.size()) - left;
  std::string cells = "[";
  cells.append(left, ' ').append(shown).append(right, ' ').push_back(']');
  return cells;
}

RECT dialog_units_to_cells(const RECT& units) {
  RECT cells;
  cells.left = static_cast<std::int16_t>(round_div(units.left, 4));
  cells.right = static_cast<std::int16_t>(round_div(units.right, 4));
  cells.top = static_cast<std::int16_t>(floor_div(units.top, 8));
  cells.bottom = static_cast<std::int16_t>(floor_div(units.bottom + 7, 8));
  return cells;
}

}  // namespace w16
