#pragma once
#include <QString>

#include <atomic>
#include <optional>

class TlxSession;

// What the page "O aplikaci" shows, without the page: the lines of the console's version block
// and the server's version list. Main thread.
class TlxAboutModel
{
public:
    struct TVersionLines
    {
        QString FileDescription;
        QString Version;  // "verze " + product version + "    (platforma: " + platform + ")"
        QString Build;  // "sestaveno " + ProgramBuildTime()
        QString LegalCopyright;
    };

    // The longest version list shown, in characters (a real one has a few thousand). A longer
    // list is cut, with kCutNote before it, so that a hostile server cannot stall or exhaust the
    // console: Qt lays out a long text in time that grows faster than its length.
    static constexpr qsizetype kMaxShownChars = 100000;
    static constexpr char kCutNote[] = "<p><b>Seznam verzí serveru je delší než 100 000 znaků, "
                                       "zobrazen je jen jeho začátek.</b></p>";

    // Session is borrowed and must outlive the model.
    explicit TlxAboutModel(const TlxSession& Session);

    // The lines of the program's own version block.
    static TVersionLines VersionLines();

    // While the session is connected: asks the server for its version list (a failure is shown
    // with MessageError and leaves the list empty), saves the list as VersionInfoFileName(),
    // replacing an earlier file (or a link in its place) whole through WriteFileWhole, and returns
    // it as the viewer shows it (ShownText). While not connected, or when the page was left while
    // the call waited, nothing is written and the result is empty. Throws EProgramPathError, in
    // Czech, when the file cannot be written; the earlier file then stays as it was. The write
    // runs off the window's thread (AwaitOffThread): a page left while it ran gets ECallDropped.
    std::optional<QString> LoadVersionList() const;
    // When set, called on the thread that writes the version list's file, before it writes.
    // Tests see through it where the write runs. Any thread.
    static inline std::atomic<void (*)()> WriteWatch {nullptr};

    // Text as the viewer shows it: Text itself up to kMaxShownChars, otherwise its beginning of
    // that length (a character is never split) after kCutNote.
    static QString ShownText(const QString& Text);

    // "VersionInfo.htm" in the program's private temporary folder.
    static QString VersionInfoFileName();

private:
    const TlxSession& FSession;
};
