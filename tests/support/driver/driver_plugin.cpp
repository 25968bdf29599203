// Drives an installed program from inside its own process, as a user would and by the names of
// its controls only (it shares no code with the program): it types one consignment into the
// entry screen, prints its labels with "Save as PDF..." to the file it is given, and ends the
// program. Loaded by a test with QT_PLUGIN_PATH naming the folder above generic/ and
// QT_QPA_GENERIC_PLUGINS=tavroletdriver:<PDF file>. Every message box it answers is written
// to stderr.
#include <cstdio>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

QWidget* shown(const QString& name)
{
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Clicked from the event loop, so that a dialog the click opens does not run inside a step.
void clickLater(QAbstractButton* button)
{
    QTimer::singleShot(0, button, [button] { button->click(); });
}

void typeInto(QWidget* screen, const char* name, const QString& text)
{
    auto* box = screen->findChild<QWidget*>(QString::fromLatin1(name));
    if (!box) {
        fprintf(stderr, "driver: no box %s\n", name);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        if (!combo->isEditable()) {
            combo->setCurrentIndex(combo->findText(text));
            return;
        }
        box = combo->lineEdit();
    }
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

class Driver : public QObject
{
public:
    explicit Driver(QString pdf) : m_pdf(std::move(pdf)), m_deadline(90000)
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Driver::step);
        timer->start(200);
    }

private:
    enum Stage { OpenEntry, TypeConsignment, PrintLabels, SavePdf, WaitForPdf };

    void step()
    {
        if (m_deadline.hasExpired()) {
            const QWidget* modal = QApplication::activeModalWidget();
            fprintf(stderr, "driver: gave up at stage %d, in front: %s %s\n", m_stage,
                    modal ? modal->metaObject()->className() : "nothing",
                    modal ? qPrintable(modal->objectName()) : "");
            QApplication::exit(3);
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answer(box);
            return;
        }
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (files->property("driverAnswered").toBool())
                return;
            files->setProperty("driverAnswered", true);
            fprintf(stderr, "driver: saving as %s\n", qPrintable(m_pdf));
            // Typed into the name box, as a user would: the whole path.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setFocus(Qt::MouseFocusReason);
                name->selectAll();
                QTest::keyClicks(name, m_pdf);
            } else {
                files->selectFile(m_pdf);
            }
            QTimer::singleShot(0, files, &QDialog::accept);
            return;
        }
        switch (m_stage) {
        case OpenEntry:
            if (QWidget* main = shown(QStringLiteral("MDIForm1")))
                if (auto* entry = main->findChild<QAction*>(QStringLiteral("labCol"))) {
                    QTimer::singleShot(0, entry, &QAction::trigger);
                    m_stage = TypeConsignment;
                }
            break;
        case TypeConsignment:
            if (QWidget* quick = shown(QStringLiteral("Quick"))) {
                typeInto(quick, "del1", QStringLiteral("Harbour View Bakery"));
                typeInto(quick, "Del2", QStringLiteral("1 Quay Street"));
                typeInto(quick, "Del4", QStringLiteral("Portsmouth"));
                typeInto(quick, "PostCode", QStringLiteral("PO1 2AB"));
                typeInto(quick, "NoItems", QStringLiteral("2"));
                typeInto(quick, "grossWeight", QStringLiteral("3.5"));
                typeInto(quick, "PackageType", QStringLiteral("Box"));
                typeInto(quick, "ConNumber", QStringLiteral("CN1001"));
                typeInto(quick, "COD", QStringLiteral("5.00"));
                typeInto(quick, "Invoice", QStringLiteral("INV-1"));
                typeInto(quick, "Combo2", QStringLiteral("Red"));
                if (auto* add = quick->findChild<QPushButton*>(QStringLiteral("FlexButton"))) {
                    clickLater(add);
                    m_stage = PrintLabels;
                }
            }
            break;
        case PrintLabels:
            if (QWidget* flex = shown(QStringLiteral("Flex")))
                if (auto* print = flex->findChild<QPushButton*>(QStringLiteral("PrintLabels"))) {
                    clickLater(print);
                    m_stage = SavePdf;
                }
            break;
        case SavePdf:
            if (modal && modal->objectName() == QLatin1String("PrintOpt"))
                if (auto* save = modal->findChild<QPushButton*>(QStringLiteral("SaveAsPdf"))) {
                    clickLater(save);
                    m_stage = WaitForPdf;
                }
            break;
        case WaitForPdf:
            if (!modal && QFileInfo(m_pdf).size() > 0) {
                fprintf(stderr, "driver: labels saved\n");
                QApplication::exit(0);
            }
            break;
        }
    }

    void answer(QMessageBox* box)
    {
        if (box->property("driverAnswered").toBool())
            return;
        box->setProperty("driverAnswered", true);
        fprintf(stderr, "driver: message: %s\n", qPrintable(box->text()));
        // Labels without a return address are still labels: the test has no company details.
        QAbstractButton* choice = nullptr;
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* b : buttons)
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("Print anyway"))
                choice = b;
        if (!choice)
            choice = box->defaultButton() ? box->defaultButton() : buttons.value(0);
        if (choice)
            clickLater(choice);
    }

    QString m_pdf;
    QDeadlineTimer m_deadline;
    int m_stage = OpenEntry;
};

} // namespace

class DriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver_plugin.json")
public:
    // The text after the colon in QT_QPA_GENERIC_PLUGINS: where the labels are saved.
    QObject* create(const QString& key, const QString& pdfPath) override
    {
        if (key != QLatin1String("tavroletdriver"))
            return nullptr;
        return new Driver(pdfPath);
    }
};

#include "driver_plugin.moc"
