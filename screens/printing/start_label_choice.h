#pragma once

class QComboBox;
class QWidget;

// "Start at label" for the A4 four-to-a-sheet stock: where on a part-used first sheet the job
// begins. Offered only while that stock is chosen; otherwise every job starts at label 1.
QComboBox* makeStartLabelChoice(QWidget* parent);
void offerStartLabel(QComboBox* choice, int stock);
// 1 top left, 2 top right, 3 bottom left, 4 bottom right.
int startLabel(const QComboBox* choice, int stock);
