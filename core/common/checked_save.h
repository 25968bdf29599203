#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

// The one way the program writes a file whole (Address.txt, Timer.txt, Printers.ini, pdf.ini,
// the exports, the work files, PDFs). The bytes go to a save file beside it, and the new file
// takes the old one's place only when every byte went in and reached the disk: a full disk shows
// as a short write, or only when the file is synced or closed, and QSaveFile::commit() looks at
// neither. So each write is checked whole, nothing is buffered, the sync and the close are
// checked before the rename, and the first failure ends the save, leaving the old file as it
// was; errorString() then names the path and the cause.
class CheckedSave : public QIODevice
{
public:
    explicit CheckedSave(const QString& path);
    // Writes through to another device (a test double) instead of a file; commit() then only
    // checks what was written.
    CheckedSave(QIODevice& target, const QString& name);
    ~CheckedSave() override;

    // For writing only; false, with errorString() set, when the file cannot be made.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // True when every write went in whole and the new file is in place. On false nothing is
    // replaced. Closes the device either way.
    bool commit();

    // The whole of bytes, as one save.
    static bool save(const QString& path, QByteArrayView bytes, QString* error);
    // The same, with a failure thrown as a JobFailure.
    static void saveOrFail(const QString& path, QByteArrayView bytes);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(const QString& cause);
    bool failWithErrno();
    void discard();

    QIODevice* m_target = nullptr;
    QString m_name;
    // The save file's descriptor and name while it is open; -1 otherwise.
    int m_fd = -1;
    QByteArray m_temporary;
    QByteArray m_final; // the file the save replaces, through a link the file it points at
    bool m_failed = false;
    // Bytes written to the save file, and how many of them the disk has been asked to take.
    qint64 m_written = 0;
    qint64 m_writebackStarted = 0;
};
