#include "Placeholders/MacroParser.h"

#include <algorithm>

namespace MacroParser {

FieldAssignments fieldAssignments(const MacroTokens &tokens)
{
    FieldAssignments out;
    out.ids.reserve(tokens.size());
    // Value fields and parts are looked up by name in tables of their own, so a part and a text
    // field that happen to share a name stay two fields.
    QHash<QString, int> valueFields;
    QHash<QString, int> partFields;

    for (const MacroToken &token : tokens) {
        QString name;
        FillField::Kind kind;
        QString defaultValue;
        QHash<QString, int> *table = &valueFields;
        if (const auto *text = token.as<MacroToken::FillText>()) {
            name = text->name;
            kind = FillField::Kind::Text{};
            defaultValue = text->defaultValue;
        } else if (const auto *area = token.as<MacroToken::FillArea>()) {
            name = area->name;
            kind = FillField::Kind::Area{};
            defaultValue = area->defaultValue;
        } else if (const auto *popup = token.as<MacroToken::FillPopup>()) {
            name = popup->name;
            kind = FillField::Kind::Popup{popup->options};
            defaultValue = popup->defaultValue;
        } else if (const auto *part = token.as<MacroToken::FillPartStart>()) {
            name = part->name;
            kind = FillField::Kind::Part{};
            defaultValue = part->defaultOn ? QStringLiteral("yes") : QStringLiteral("no");
            table = &partFields;
        } else {
            out.ids.append(std::nullopt);
            continue;
        }

        if (!name.isEmpty()) {
            if (const auto known = table->constFind(name); known != table->cend()) {
                out.ids.append(*known);
                continue;
            }
        }
        const int id = static_cast<int>(out.fields.size());
        out.fields.append(FillField{id, name, std::move(kind), std::move(defaultValue)});
        out.ids.append(id);
        if (!name.isEmpty())
            table->insert(name, id);
    }
    return out;
}

QList<FillField> fillFields(const MacroTokens &tokens)
{
    return fieldAssignments(tokens).fields;
}

bool hasFillIns(const MacroTokens &tokens)
{
    return std::any_of(tokens.cbegin(), tokens.cend(), [](const MacroToken &token) {
        return token.is<MacroToken::FillText>() || token.is<MacroToken::FillArea>()
            || token.is<MacroToken::FillPopup>() || token.is<MacroToken::FillPartStart>();
    });
}

} // namespace MacroParser
