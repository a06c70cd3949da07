#pragma once

class QPlainTextEdit;

// A multi-line field among others in a form (quick add's expansion, a fill-in panel's box): Tab and
// Shift+Tab move on to the next and previous control, as they do from every other field, so a
// keyboard user reaches the buttons below. Ctrl+Tab types a tab, which a snippet may need.
namespace FormTextArea {

void tabLeaves(QPlainTextEdit *area);

} // namespace FormTextArea
