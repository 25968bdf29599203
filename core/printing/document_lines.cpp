/*
 * Turns a laid-out QTextDocument into a flat list of its lines, block by block, each with its
 * document position, text, vertical place and whether it ends its paragraph or the document. A
 * block whose layout has no lines adds nothing.
 */
#include "core/printing/document_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

QList<DocumentLine> documentLines(const QTextDocument& document)
{
    QList<DocumentLine> lines;
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* blockLines = block.layout();
        // The block's place in the document, table cells and frames included.
        const double top = layout->blockBoundingRect(block).top();
        const QString text = block.text();
        for (int i = 0; i < blockLines->lineCount(); ++i) {
            const QTextLine line = blockLines->lineAt(i);
            // line.y() and textStart() are measured within the block, so the block's top and
            // position are added to place the line in the whole document.
            lines.append(DocumentLine{block.position() + line.textStart(),
                                      text.mid(line.textStart(), line.textLength()), top + line.y(),
                                      line.height(), i == blockLines->lineCount() - 1,
                                      !block.next().isValid()});
        }
    }
    return lines;
}
