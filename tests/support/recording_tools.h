#pragma once

#include <QStringList>

#include "core/printing/recording_surface.h"

// Reading recordings back, and a recording surface that fails on demand.

// A page's calls as strings, for comparison with a list of expected lines.
QStringList describe(const RecordedPage& page);

// A text call as the layouts draw it: black, in MS Sans Serif of the size given.
QString printCall(int x, int y, int points, const QString& text);

// Fails as a printer can, part-way through a job: at the n-th text, which is then not
// recorded, or when the document is handed to the queue.
class FailingSurface : public RecordingSurface
{
public:
    using RecordingSurface::RecordingSurface;
    int failAtText = 0; // 0: no text fails
    bool failAtEndDoc = false;

protected:
    void drawnText(const QString& text) override;
    void closeDocument(bool print) override;

private:
    int m_texts = 0;
};
