#pragma once

#include <QDialog>

#include "core/shared/shared_settings.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Screens;

// The "Shared Database" dialog: where this desk's customers and history are kept. Its fields
// name the PostgreSQL server, database and user (never a password); its buttons test the
// connection, switch to the shared database or back to this desk's own files, and copy this
// desk's customers and history over. The choice is kept in the data folder's Settings.ini.
class SharedDb : public QDialog
{
    Q_OBJECT
public:
    explicit SharedDb(Screens& screens);

    // What the fields say, for this desk.
    SharedSettings typed() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void testClicked();
    void useShared(bool shared);
    // Tries the connection; when it fails, says why and asks whether to switch all the same.
    bool switchWithoutServer(const SharedSettings& s);
    // Before leaving the shared database: offers to send the consignments still waiting, and
    // asks whether to switch all the same when they stay; true to switch.
    bool sendOrKeepWaiting();
    void copyClicked();
    void showMode();
    void say(const QString& text, bool problem);

    Screens& m_screens;
    SharedSettings m_settings; // as last saved
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QLabel* m_mode = nullptr;
    bool m_placed = false;
};
