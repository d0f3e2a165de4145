// templates.h: what the dialog procedures read of the program's dialog
// templates: the controls of each that the 3-D look frames.
#pragma once

#include "platform/win16.h"

// The controls of one template that get a 3-D frame, in the order that they
// are framed: the template's own controls in increasing number, then Ok,
// then Cancel. They are taken from the template, every control but the few
// that its definition names as unframed, so a control added to a template
// is framed unless it is named there.
struct FramedControls {
  const INT16* ids;
  int count;
};

extern const FramedControls drives_frames;     // "DIALOGDRIVES": every control
extern const FramedControls notice_frames;     // "ERROR_BOX": the text
extern const FramedControls notice_ok_frames;  // "ERROR_BOX_OK": not its Ok
extern const FramedControls build_frames;      // "NBROBUILD": not its Cancel
