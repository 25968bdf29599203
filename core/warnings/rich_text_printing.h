#pragma once

class MessageService;
class PrintSurface;
class QTextDocument;

// Printable width and height, in twips, inside the margins given.
struct RichTextArea {
    int W = 0;
    int H = 0;
};

// Makes the editor break its lines as they will break on the printer's paper, W twips wide,
// and gives back W and H. The printer opens a job for its page set-up and abandons it, so
// nothing is printed. Throws JobFailure when the printer fails.
RichTextArea SetRichTextTarget(QTextDocument& editor, PrintSurface& printer, int left, int right,
                               int top, int bottom);

// Breaks the editor's lines as on paper W twips wide, as SetRichTextTarget does; the width
// is in the editor's own units, screen pixels.
double targetLineWidth(const QTextDocument& editor, int W);
void setTargetLineWidth(QTextDocument& editor, int W);

// Prints the editor's whole text inside the margins, on as many pages as it needs, as one
// document of the printer's number of copies; every page uses the same rectangle. A text of
// which not even one line fits the rectangle ends the document with what was printed and is
// reported through the messages. Throws JobFailure when the printer fails.
void PrintRichText(const QTextDocument& editor, PrintSurface& printer, MessageService& messages,
                   int left, int top, int right, int bottom);
