#pragma once

#include <QIODevice>

// A second reader of a file that is open already: it reads by the file's handle from an offset
// of its own, so the owner's position stays where it was, and the bytes come from the very file
// the owner has open even when the name has since been given to another. Reads only forward.
class PositionalFile : public QIODevice
{
public:
    PositionalFile(int handle, qint64 offset);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int m_handle;
    qint64 m_offset;
};
