#pragma once

#include <QString>

#include <optional>

class QWidget;

// What a file chooser is asked for: a file to open, or a place to save one.
struct FileRequest
{
    enum class Mode { open, save };

    Mode mode = Mode::open;
    QString title;
    // The folder it starts in; empty leaves the choice to the chooser.
    QString folder;
    // The name proposed when saving.
    QString proposedName;
    // One filter of the files offered ("JSON", "*.json"); an empty pattern offers every file.
    QString filterName;
    QString pattern;
};

// Asks the user for a file. Answers the chosen file's path, or nothing when the user cancelled:
// a cancelled chooser ends the action that asked, without a message.
class FileChooser
{
public:
    virtual ~FileChooser() = default;

    virtual std::optional<QString> choose(QWidget *parent, const FileRequest &request) = 0;
};
