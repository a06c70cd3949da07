#pragma once

#include <QStringList>

// Mnemonics for the titles of one menu (or one menu bar): the underlined letter that Alt and the
// letter, or the letter alone in an open menu, choose. The string tables carry no markers, so the
// letters are picked here, the same way in every language.
namespace MenuMnemonics {

// The titles as menu texts: each literal "&" doubled, and one "&" before the letter each title
// is chosen by. A title takes the first letter of its first word that no title before it took;
// failing that the first free letter starting one of its other words, then any free letter.
// Letters count once whatever their case; a title without a free letter gets no mnemonic.
QStringList assign(const QStringList &titles);

// The title without its mnemonic marker, "&&" read back as "&".
QString plain(const QString &menuText);

} // namespace MenuMnemonics
