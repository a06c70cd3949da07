#include "Store/UserDefaults.h"

#include "Store/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString UserDefaults::standardSuiteName = QStringLiteral("ortixapp.Ortix");

namespace {

const QString folderName = QStringLiteral("Ortix");
const QString fileExtension = QStringLiteral("json");

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    // A file we created a moment ago and nothing wrote yet.
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return device.write(bytes) == bytes.size();
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(fileExtension, readJson, writeJson, Qt::CaseSensitive);
    return format;
}

// QSettings keeps the permissions of a file that exists when it replaces it, so the file is
// made private before QSettings first writes it.
bool preparePrivateFile(const QString &folder, const QString &path)
{
    if (!PrivateFiles::makeFolder(folder))
        return false;
    const QByteArray nativePath = QFile::encodeName(path);
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

QString UserDefaults::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + folderName;
}

UserDefaults::UserDefaults(const QString &suiteName, const QString &folder)
    : m_suiteName(suiteName.isEmpty() ? standardSuiteName : suiteName)
    , m_folder(folder.isEmpty() ? defaultFolder() : folder)
{
    open();
}

UserDefaults::~UserDefaults() = default;

UserDefaults::UserDefaults(const UserDefaults &other)
    : m_suiteName(other.m_suiteName)
    , m_folder(other.m_folder)
{
    other.m_settings->sync();
    open();
}

UserDefaults &UserDefaults::operator=(const UserDefaults &other)
{
    if (this != &other) {
        other.m_settings->sync();
        m_settings.reset();
        m_suiteName = other.m_suiteName;
        m_folder = other.m_folder;
        open();
    }
    return *this;
}

void UserDefaults::open()
{
    const QString path = filePath();
    preparePrivateFile(m_folder, path);
    m_settings = std::make_unique<QSettings>(path, jsonFormat());
    m_settings->setFallbacksEnabled(false);
}

QString UserDefaults::filePath() const
{
    return m_folder + QLatin1Char('/') + m_suiteName + QLatin1Char('.') + fileExtension;
}

bool UserDefaults::isUsable() const
{
    return m_settings->status() == QSettings::NoError && QFileInfo::exists(filePath());
}

QVariant UserDefaults::object(const QString &key) const
{
    return m_settings->value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QStringList UserDefaults::keys() const
{
    return m_settings->allKeys();
}

std::optional<bool> UserDefaults::boolValue(const QString &key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> UserDefaults::intValue(const QString &key) const
{
    const QVariant value = object(key);
    if (!isNumber(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.007199254740992e15)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    return value.toLongLong();
}

std::optional<double> UserDefaults::doubleValue(const QString &key) const
{
    const QVariant value = object(key);
    if (!isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QString> UserDefaults::stringValue(const QString &key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void UserDefaults::set(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void UserDefaults::remove(const QString &key)
{
    m_settings->remove(key);
}

void UserDefaults::sync()
{
    // QSettings writes the file whole to a temporary file, syncs it and renames it over the old
    // one; the rename reaches the disk only with the folder. Until then a power cut can bring back
    // the previous file: the library's old location, or copies of kept edits offered again.
    m_settings->sync();
    PrivateFiles::syncFolder(m_folder);
}
