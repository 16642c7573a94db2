/*
 * Fills a TWindowControls with pointers to an existing window's controls, each looked up by object
 * name among the window's children, so that outside code reaches the very objects the window uses.
 */
#include "app/window_controls.h"

#include <stdexcept>
#include <string>

namespace tinct {

namespace {

// A child with the right name but another type than the field's is not found either; either case
// throws logic_error naming the control.
template <typename Control>
void Find(TfrmMain& form, Control*& field, const char* name) {
  field = form.findChild<Control*>(name);
  if (!field) throw std::logic_error(std::string("the window has no control named ") + name);
}

}  // namespace

// The first missing name ends construction, so no TWindowControls exists with some fields found
// and others not.
TWindowControls::TWindowControls(TfrmMain& form) {
  Find(form, Label2, "Label2");
  Find(form, After, "After");
  Find(form, Label1, "Label1");
  Find(form, Label3, "Label3");
  Find(form, btnBefore, "btnBefore");
  Find(form, ScrollBoxBefore, "ScrollBoxBefore");
  Find(form, imgBefore, "imgBefore");
  Find(form, ScrollBox1, "ScrollBox1");
  Find(form, imgAfter, "imgAfter");
  Find(form, cmbBefore, "cmbBefore");
  Find(form, cmbAfter, "cmbAfter");
  Find(form, btnChange, "btnChange");
  Find(form, btnSave, "btnSave");
  Find(form, btnClose, "btnClose");
  Find(form, rg, "rg");
  Find(form, rgItem0, "rgItem0");
  Find(form, rgItem1, "rgItem1");
  Find(form, rgItem2, "rgItem2");
  Find(form, btnAtoB, "btnAtoB");
  Find(form, Panel_Wait, "Panel_Wait");
  Find(form, imgWait, "imgWait");
  Find(form, lbl, "lbl");
  Find(form, lblStop, "lblStop");
  Find(form, pBar, "pBar");
  Find(form, rgItems, "rgItems");
}

}  // namespace tinct
