#pragma once

#include "app/editor/edit_window.h"
#include "app/ide.h"

// What opening a file offers besides the file's own text: the texts a save
// in place that was killed part-way left beside it, and a recovery copy
// newer than the file.
namespace qide {

// Asks about each in turn, after the file (or an empty document for a
// missing one) has been read into `w`. A text the user takes replaces the
// window's lines under the file's name, marked as changed; the copies go
// once the file has been saved.
//
// An interrupted save is always told: "A save of NAME was interrupted.",
// asking first to open the text being saved, and when that is not wanted
// the text from before it. No to both leaves the file's text as it is,
// which may be part new and part old.
void OfferRecoveredText(TIde& ide, TEditWindow& w);

}  // namespace qide
