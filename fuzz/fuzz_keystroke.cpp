// Fuzzes key texts: reading one never crashes, and a stroke read from any text is written back by
// its storage text, which reads as the same stroke. Recording is fuzzed for crashes and for keeping
// the key code and modifiers it was given.
#include "Keys/KeyStroke.h"
#include "Text/Text.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The storage text writes modifier symbols first, so a name that itself begins with one (only
// "cmd+⌘#5" and the like give such a name) cannot be told apart from them when read back.
bool beginsWithModifierSymbol(const QString &name)
{
    const QStringList characters = Text::graphemes(name);
    if (characters.isEmpty())
        return false;
    const QString &first = characters.first();
    return first == u"\u2303" || first == u"\u2325" || first == u"\u21E7" || first == u"\u2318";
}

constexpr int knownModifierBits = 1 | 2 | 4 | 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<KeyStroke> stroke = KeyStroke::parse(text)) {
        check(!stroke->name.isEmpty());
        check((stroke->modifiers.rawValue & ~knownModifierBits) == 0);
        check(!stroke->displayName().isEmpty());
        if (!beginsWithModifierSymbol(stroke->name))
            check(KeyStroke::parse(stroke->storageName()) == stroke);
    }

    // The first bytes are a key code and modifier bits (unknown bits included), the rest what the
    // key typed; an odd third byte stands for a key that typed nothing at all.
    if (size >= 3) {
        const quint16 keyCode = static_cast<quint16>(data[0] | (data[1] << 8));
        const KeyStroke::Modifiers modifiers(data[2] >> 1);
        std::optional<QString> characters;
        if ((data[2] & 1) == 0)
            characters = QString::fromUtf8(reinterpret_cast<const char *>(data + 3), static_cast<qsizetype>(size - 3));
        if (const std::optional<KeyStroke> recorded = KeyStroke::recorded(keyCode, modifiers, characters)) {
            check(recorded->keyCode == keyCode && recorded->modifiers == modifiers);
            check(!recorded->name.isEmpty());
            (void)KeyStroke::parse(recorded->storageName());
            (void)recorded->displayName();
        }
    }
    return 0;
}
