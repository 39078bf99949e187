/*
 * Keeps a page's rectangle; SetRect with null only lays out again.
 */
#include "engine/page_object.h"

int CPageObject::SetRect(const PageRect* rect) {
  if (rect != nullptr) rect_ = *rect;
  return OnLayout();
}

PageRect* CPageObject::GetRect(PageRect* out) {
  if (out != nullptr) *out = rect_;
  return out;
}
