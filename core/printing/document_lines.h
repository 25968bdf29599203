#pragma once

#include <QList>
#include <QString>

class QTextDocument;

// One laid-out line of a rich-text document, where the document's layout put it. Lines come
// in the document's order, which is not their order down the page: the cells of a table row
// each start again at the row's top.
struct DocumentLine {
    int start = 0;  // first character, as a document position
    QString text;   // its characters, without the paragraph break
    double top = 0; // in document units
    double height = 0;
    bool endsParagraph = false;
    bool lastParagraph = false; // of the document

    double bottom() const { return top + height; }
};

QList<DocumentLine> documentLines(const QTextDocument& document);
