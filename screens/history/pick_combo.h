#pragma once

#include <QComboBox>

#include "core/history/pick_values.h"

class PickList;
class QCompleter;

// An editable drop-down over a pick list of any length. What the user types stays exactly
// as typed: the entries that begin with it, letter case aside, are offered in a popup, and
// only one picked from there replaces the text.
class PickCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit PickCombo(QWidget* parent = nullptr);

    void setValues(PickValues values);
    const PickValues& values() const;

private:
    void suggest(const QString& typed);

    PickList* m_list;
    class Suggestions;
    Suggestions* m_suggestions;
    QCompleter* m_completer;
};
