#include "Snapshot/SnapshotSampleLibrary.h"

#include "Model/SnippetGroup.h"
#include "Store/Store.h"

#include <QDateTime>

namespace SnapshotSampleLibrary {

namespace {

const QString tab = QStringLiteral("%key:tab%");
const QString enter = QStringLiteral("%key:return%");
const QString today = QStringLiteral("%date:dd/MM/yyyy%");

Snippet snippet(const QString &abbreviation, const QString &label, const QString &content, bool adaptCase = false)
{
    Snippet result;
    result.id = QUuid::createUuid();
    result.abbreviation = abbreviation;
    result.content = content;
    result.label = label;
    result.caseSensitive = true;
    result.adaptCase = adaptCase;
    result.enabled = true;
    result.createdAt = QDateTime::currentDateTimeUtc();
    result.modifiedAt = QDateTime::currentDateTimeUtc();
    return result;
}

SnippetGroup group(const QString &name, const QList<Snippet> &snippets, std::optional<QString> prefix = std::nullopt)
{
    SnippetGroup result;
    result.id = QUuid::createUuid();
    result.name = name;
    result.enabled = true;
    result.snippets = snippets;
    result.prefix = std::move(prefix);
    return result;
}

QList<SnippetGroup> italian()
{
    const QString name = QStringLiteral("Giulia Rossi");
    const QString email = QStringLiteral("giulia.rossi@esempio.it");
    return {
        group(QStringLiteral("Email"),
              {snippet(QStringLiteral("firma"), QStringLiteral("Firma completa"),
                       name + u'\n' + QStringLiteral("Direttore tecnico, Esempio Srl") + tab + email + u'\n'
                           + QStringLiteral("Bari, ") + today,
                       true),
               snippet(QStringLiteral("ind"), QStringLiteral("Indirizzo dell'ufficio"),
                       QStringLiteral("Esempio Srl\nVia Roma 1, 70100 Bari")),
               snippet(QStringLiteral("grz"), QStringLiteral("Risposta di ringraziamento"),
                       QStringLiteral("Grazie per il messaggio: le rispondo entro oggi.\n%|"))}),
        group(QStringLiteral("Moduli"),
              {snippet(QStringLiteral("mod"), QStringLiteral("Nome, email e telefono"),
                       name + tab + email + tab + QStringLiteral("+39 080 123 4567") + enter),
               snippet(QStringLiteral("fir"), QStringLiteral("Nome da compilare"), QStringLiteral("%filltext:name=Nome%"))},
              QStringLiteral(";")),
        group(QStringLiteral("Date"),
              {snippet(QStringLiteral("oggi"), QStringLiteral("Data di oggi"), today),
               snippet(QStringLiteral("ts"), QStringLiteral("Data e ora ISO"), QStringLiteral("%date:yyyy-MM-dd HH:mm%"))}),
    };
}

QList<SnippetGroup> english()
{
    const QString name = QStringLiteral("Anna Smith");
    const QString email = QStringLiteral("anna.smith@example.com");
    return {
        group(QStringLiteral("Email"),
              {snippet(QStringLiteral("sig"), QStringLiteral("Full signature"),
                       name + u'\n' + QStringLiteral("Technical Director, Example Ltd") + tab + email + u'\n'
                           + QStringLiteral("London, ") + today,
                       true),
               snippet(QStringLiteral("addr"), QStringLiteral("Office address"),
                       QStringLiteral("Example Ltd\n1 High Street, London EC1A 1AA")),
               snippet(QStringLiteral("thx"), QStringLiteral("Thank-you reply"),
                       QStringLiteral("Thank you for your message: I will reply by the end of today.\n%|"))}),
        group(QStringLiteral("Forms"),
              {snippet(QStringLiteral("form"), QStringLiteral("Name, email and phone"),
                       name + tab + email + tab + QStringLiteral("020 7946 0958") + enter),
               snippet(QStringLiteral("nm"), QStringLiteral("Name to fill in"), QStringLiteral("%filltext:name=Name%"))},
              QStringLiteral(";")),
        group(QStringLiteral("Dates"),
              {snippet(QStringLiteral("today"), QStringLiteral("Today's date"), today),
               snippet(QStringLiteral("ts"), QStringLiteral("ISO date and time"), QStringLiteral("%date:yyyy-MM-dd HH:mm%"))}),
    };
}

} // namespace

QList<SnippetGroup> groups(bool inEnglish)
{
    return inEnglish ? english() : italian();
}

std::optional<QUuid> seed(Store &store, bool inEnglish)
{
    if (store.groups().isEmpty())
        store.setGroups(groups(inEnglish));
    const QList<SnippetGroup> &current = store.groups();
    if (current.isEmpty() || current.first().snippets.isEmpty())
        return std::nullopt;
    return current.first().snippets.first().id;
}

} // namespace SnapshotSampleLibrary
