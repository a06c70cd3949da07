#pragma once

// The editor's display syntax for snippet content, which comes in Italian and English keywords.
namespace PlaceholderSyntax {

// Which keywords the display syntax uses; the raw values are "it" and "en".
enum class Language { it, en };

} // namespace PlaceholderSyntax
