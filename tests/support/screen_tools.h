#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Working a screen as a user does: controls found by objectName, typed into and clicked.
namespace screentools
{

template <class T> T* child(QWidget* screen, const QString& name)
{
    T* w = screen->findChild<T*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// QTest::keyClicks takes ASCII only; other letters go in as the text of a key.
inline void keyClicks(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), {});
        }
    }
}

inline void click(QWidget* screen, const QString& button)
{
    QTest::mouseClick(child<QPushButton>(screen, button), Qt::LeftButton);
}

// Replaces the text of a line edit or an editable combo box by typing; picks the entry of
// a list-only combo box.
inline void type(QWidget* screen, const QString& name, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(screen->findChild<QWidget*>(name))) {
        e->clear();
        keyClicks(e, text);
        return;
    }
    auto* c = child<QComboBox>(screen, name);
    if (c->isEditable()) {
        c->setEditText(QString());
        keyClicks(c, text);
    } else {
        c->setCurrentIndex(c->findText(text));
    }
}

} // namespace screentools
