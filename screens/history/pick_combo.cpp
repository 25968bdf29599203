#include "screens/history/pick_combo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>

#include "core/history/pick_list.h"
#include "screens/common/typed_combo.h"

// The entries of the list from first to last, as the popup's model.
class PickCombo::Suggestions : public QAbstractListModel
{
public:
    Suggestions(const PickList& list, QObject* parent) : QAbstractListModel(parent), m_list(list) {}

    void setRange(std::pair<qsizetype, qsizetype> range)
    {
        beginResetModel();
        m_first = range.first;
        m_last = range.second;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_last - m_first);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return m_list.values().value(m_first + index.row());
    }

private:
    const PickList& m_list;
    qsizetype m_first = 0;
    qsizetype m_last = 0;
};

PickCombo::PickCombo(QWidget* parent)
    : QComboBox(parent), m_list(new PickList(this)), m_suggestions(new Suggestions(*m_list, this)),
      m_completer(new QCompleter(m_suggestions, this))
{
    keepTypedText(this);
    setModel(m_list);
    // Measuring every entry would take long on a long list.
    setSizeAdjustPolicy(AdjustToMinimumContentsLengthWithIcon);
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);

    // The popup is driven from here rather than by the line edit, so highlighting an entry
    // leaves the text alone; picking one sets it.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setWidget(lineEdit());
    if (auto* popup = qobject_cast<QListView*>(m_completer->popup()))
        popup->setUniformItemSizes(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, &PickCombo::suggest);
    // Leaving the box (not for the popup itself) puts the offer away.
    connect(lineEdit(), &QLineEdit::editingFinished, m_completer->popup(), &QWidget::hide);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& text) { setEditText(text); });
}

void PickCombo::setValues(PickValues values)
{
    m_suggestions->setRange({0, 0});
    m_list->setValues(std::move(values));
    setCurrentIndex(-1);
    setEditText(QString());
}

const PickValues& PickCombo::values() const
{
    return m_list->values();
}

void PickCombo::suggest(const QString& typed)
{
    const auto range =
        typed.isEmpty() ? std::pair<qsizetype, qsizetype>{} : values().prefixRange(typed);
    m_suggestions->setRange(range);
    if (range.first == range.second) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->complete();
}
