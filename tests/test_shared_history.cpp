#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "core/common/flex_grid_model.h"
#include "core/common/seams.h"
#include "core/customers/shared_customer_source.h"
#include "core/dispatch/label_job.h"
#include "core/dispatch/record_line.h"
#include "core/history/desk_history.h"
#include "core/history/file_history.h"
#include "core/history/history_outbox.h"
#include "core/history/shared_history.h"
#include "core/shared/connection_watch.h"
#include "core/shared/shared_database.h"
#include "dialog_hook.h"
#include "postgres_cluster.h"
#include "screen_tools.h"
#include "screens/common/msflexgrid.h"
#include "screens/dispatch/flex.h"
#include "screens/history/form3.h"
#include "screens/shell/mdi_form1.h"
#include "tcp_relay.h"
#include "test_desk.h"

using namespace screentools;

namespace
{

using Records = QList<QStringList>;

enum class Source { File, Postgres };

QStringList record(const QString& name, const QString& postCode, const QString& items,
                   const QString& consigNo, const QString& date, const QString& serv = "Next Day")
{
    return {"1",   name,  "1 Mill Lane", "",   "Hull", "E Yorks", postCode, "",   items,
            "1.5", "Box", consigNo,      serv, date,   "255",     "",       "INV"};
}

// Names a query could take for a pattern or a quote, and letters of the code page.
const Records Awkward = {
    record("Acme Ltd", "HU1 1AA", "2", "A1", "14/12/2026"),
    record("O'Brien & Sons", "HU2 2BB", "1", "A2", "14/12/2026", "Timed"),
    record("50% Off", "HU3 3CC", "3", "A3", "15/12/2026"),
    record("A_C", "HU1 1AA", "1", "A4", "", "Timed"),
    record("ABC", "HU4 4DD", "1", "A5", "16/12/2026"),
    record(QStringLiteral("Zo\u00eb \u00c6r\u00f8 \u20ac"), "HU5 5EE", "4", "A6", "16/12/2026"),
    record("Say \"Hi\"", "HU6 6FF", "1", "A7", "17/12/2026"),
    record("acme ltd", "", "2", "A8", "17/12/2026"),
    record("Acme Ltd", "HU7 7GG", "1", "A9", "18/12/2026"),
};

std::vector<DispatchRecord> dispatchRecords(const Records& records)
{
    std::vector<DispatchRecord> out;
    for (const QStringList& r : records)
        out.push_back(DispatchRecord::fromFields(r));
    return out;
}

Source sourceNamed(const QString& name)
{
    return name == QLatin1String("postgres") ? Source::Postgres : Source::File;
}

// What a query of the shared database gives, one row a line, "|" between fields.
QStringList rowsOf(const SharedSettings& settings, const QString& sql)
{
    QString out;
    if (!PostgresCluster::instance().psql(settings.database, sql, &out))
        qFatal("psql failed: %s", qPrintable(out));
    return out.split('\n', Qt::SkipEmptyParts);
}

// Columns of the shared table's rows, oldest first.
QStringList sharedRows(const SharedSettings& settings, const QString& columns = "consigno")
{
    return rowsOf(settings, "SELECT " + columns + " FROM history ORDER BY id");
}

// A running program whose history is history.txt or a fresh shared database.
struct SourceDesk : TestDesk {
    Source source = Source::File;
    SharedSettings shared;
    int printerChoices = 0; // times a job reached the printer choice
    std::unique_ptr<DialogWatcher> printerChoice;

    // Puts the history in place, then starts the program.
    void begin(Source from, const Records& history)
    {
        source = from;
        if (source == Source::Postgres) {
            shared = PostgresCluster::instance().newDatabase();
            shared.desk = QStringLiteral("Bench O'Neil");
            QString error;
            if (!shared.save(folder.path(), &error))
                qFatal("cannot keep the settings: %s", qPrintable(error));
            SharedDatabase db(shared);
            if (!db.open())
                qFatal("cannot set the database up: %s", qPrintable(db.errorString()));
            SharedHistory(shared, SharedHistory::outboxPath(folder.path()))
                .append(dispatchRecords(history));
        } else {
            FileHistory(file("history.txt")).append(dispatchRecords(history));
        }
        startPrinting();
    }

    // Starts the program on a shared database as the settings reach it.
    void beginShared(const SharedSettings& settings)
    {
        source = Source::Postgres;
        shared = settings;
        QString error;
        if (!shared.save(folder.path(), &error))
            qFatal("cannot keep the settings: %s", qPrintable(error));
        startPrinting();
    }

    void startPrinting()
    {
        start();
        nameTheCompany();
        // The labels go out on the desk's test printer: only then are they recorded.
        printerChoice = std::make_unique<DialogWatcher>("PrintOpt", [this](QDialog* d) {
            ++printerChoices;
            click(d, "Command1");
        });
    }

    Form3* openHistory(Source from, const Records& history)
    {
        begin(from, history);
        return openHistory();
    }

    Form3* openHistory()
    {
        app->mainWindow()->findChild<QAction*>("dispHist")->trigger();
        return screens().ifOpen<Form3>();
    }

    // The list screen holding the rows, its print button pressed; true when the job reached
    // the printer choice (where the labels are printed).
    bool printList(const Records& rows)
    {
        const int before = printerChoices;
        screens().openMaximized("Flex");
        auto* flex = screens().ifOpen<Flex>();
        FlexGridModel& grid = *flex->grid()->gridModel();
        grid.clear();
        grid.setRows(rows.size() + 2);
        for (int r = 0; r < rows.size(); ++r) {
            // The list grid holds the colour in column 14 and Att last.
            const QStringList& f = rows[r];
            for (int c = 0; c < 14; ++c)
                grid.setText(r + 1, c, f[c]);
            grid.setBackColour(r + 1, 14, f[14].toInt());
            grid.setText(r + 1, 15, f[15]);
            grid.setText(r + 1, 16, f[16]);
        }
        click(flex, "PrintLabels");
        return printerChoices == before + 1;
    }

    QString waitingShown()
    {
        app->mainWindow()->ClockTick();
        return app->mainWindow()->findChild<QLabel*>("SharedWaiting")->text();
    }
};

// A desk that reaches its shared database over 127.0.0.1 through a relay the test controls,
// as a clerk whose password is in the password file.
struct RelayDesk : SourceDesk {
    std::unique_ptr<TcpRelay> relay;
    QTemporaryDir home;

    ~RelayDesk()
    {
        app.reset();
        relay.reset();
        qunsetenv("PGPASSFILE");
    }

    // The desk's settings reach the database through the relay; the program is not started.
    void reach(const Records& history)
    {
        PostgresCluster& pg = PostgresCluster::instance();
        source = Source::Postgres;
        SharedSettings local = pg.newDatabase();
        local.desk = QStringLiteral("Bench O'Neil");
        SharedDatabase db(local);
        if (!db.open())
            qFatal("cannot set the database up: %s", qPrintable(db.errorString()));
        SharedHistory(local, SharedHistory::outboxPath(folder.path()))
            .append(dispatchRecords(history));
        // A role is the cluster's, not the database's: one of its own for each.
        const QString clerk = local.database + "_clerk";
        if (!pg.createUser(local.database, clerk, "clerk's word"))
            qFatal("cannot make the clerk");
        relay = std::make_unique<TcpRelay>(quint16(pg.port()));
        shared = pg.overTcp(local, clerk);
        shared.port = relay->port();
        const QString pgpass = home.filePath("pgpass");
        QFile file(pgpass);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QStringLiteral("127.0.0.1:*:%1:%2:clerk's word\n")
                           .arg(shared.database, clerk)
                           .toUtf8()) < 0)
            qFatal("cannot write the password file");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", pgpass.toUtf8());
        QString error;
        if (!shared.save(folder.path(), &error))
            qFatal("cannot keep the settings: %s", qPrintable(error));
    }

    void begin(const Records& history)
    {
        reach(history);
        startPrinting();
    }
};

// Asks a window to repaint every 50 ms and counts the paints that reach it: none while its
// thread is held.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* window) : m_window(window)
    {
        window->installEventFilter(this);
        QObject::connect(&m_timer, &QTimer::timeout, window, [window] { window->update(); });
        m_timer.start(50);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget* m_window;
    QTimer m_timer;
};

// Lets the relay pass again after a while, from a thread of its own: a window held by a
// silent server would otherwise wait for as long as the relay holds its bytes.
class Valve
{
public:
    Valve(TcpRelay& relay, std::chrono::milliseconds after)
        : m_thread([this, &relay, after] {
              std::unique_lock lock(m_mutex);
              if (!m_ended.wait_for(lock, after, [this] { return m_closed; }))
                  relay.pass();
          })
    {
    }
    ~Valve()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_closed = false;
    std::thread m_thread;
};

#define REQUIRE_SOURCE(source)                                                                     \
    do {                                                                                           \
        if ((source) == Source::Postgres)                                                          \
            REQUIRE_POSTGRES(PostgresCluster::instance());                                         \
    } while (false)

// The shared database as a desk reaches it through the relay: over 127.0.0.1, as a user whose
// password the password file gives.
SharedSettings throughRelay(const SharedSettings& socketSettings, const TcpRelay& relay)
{
    static QTemporaryDir home;
    static const bool passwordFile = [] {
        const QString path = home.filePath("pgpass");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("127.0.0.1:*:*:clerk:Cl3rk-pw\n") <= 0)
            return false;
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", QFile::encodeName(path));
        return true;
    }();
    // The role is the cluster's, made once; its rights are each database's.
    static bool roleMade = false;
    PostgresCluster& pg = PostgresCluster::instance();
    const bool in =
        roleMade ? pg.psql(socketSettings.database,
                           "GRANT ALL ON SCHEMA public TO clerk; GRANT ALL ON ALL TABLES IN SCHEMA "
                           "public TO clerk")
                 : pg.createUser(socketSettings.database, "clerk", "Cl3rk-pw");
    if (!passwordFile || !in)
        qFatal("cannot let the clerk in");
    roleMade = true;
    SharedSettings s = PostgresCluster::instance().overTcp(socketSettings, "clerk");
    s.port = relay.port();
    s.desk = QStringLiteral("Relay desk");
    return s;
}

// Runs SQL until it gives the wanted output or 20 s have gone.
bool waitForRows(const SharedSettings& settings, const QString& sql, const QString& wanted)
{
    QElapsedTimer clock;
    clock.start();
    QString out;
    while (clock.elapsed() < 20000) {
        if (PostgresCluster::instance().psql(settings.database, sql, &out) && out == wanted)
            return true;
        QThread::msleep(20);
    }
    qWarning("waited for %s, got %s", qPrintable(wanted), qPrintable(out));
    return false;
}

// A name of letters that do not compress, as long as asked.
QString incompressible(int length)
{
    std::mt19937 random(20261214);
    QString text;
    for (int i = 0; i < length; ++i) {
        const int letter = int(random() % 52);
        text += QChar(letter < 26 ? 'A' + letter : 'a' + letter - 26);
    }
    return text;
}

QStringList shownNames(const MSFlexGrid* grid)
{
    QStringList out;
    for (int r = 1; r < grid->rows() && !grid->textMatrix(r, 0).isEmpty(); ++r)
        out.append(grid->textMatrix(r, 1) + " " + grid->textMatrix(r, 10));
    return out;
}

} // namespace

class TestSharedHistory : public QObject
{
    Q_OBJECT
private slots:
    void searchFinds_data();
    void searchFinds();
    void pickListsAgree_data();
    void pickListsAgree();
    void olderDatabaseGetsItsPickLists();
    void pickListsKeptJobByJob();
    void largeListsKeptInBlocks();
    void statisticsAgree();
    void reprintFromTheSharedHistory();
    void printingWritesTheSharedTable();
    void refusedRecordSetAside_data();
    void refusedRecordSetAside();
    void serverStoppedMidJob();
    void stalledServerDoesNotHoldTheJob();
    void waitingSentAtStartUp();
    void faultsLeaveEachConsignmentOnce_data();
    void faultsLeaveEachConsignmentOnce();
    void killedBetweenCommitAndEmptyingTheOutbox();
    void twoDesksAtOnce();
    void cancelledReadingStopsWithinAPage_data();
    void cancelledReadingStopsWithinAPage();
    void silentServerLeavesTheWindowPainting_data();
    void silentServerLeavesTheWindowPainting();
    void silentServerHoldsNoJob();
    void connectionNoticesADeadPeer();
    void deskWithoutANameRecords();
};

void TestSharedHistory::searchFinds_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("inputs"); // Combo1, Combo2, Text1, Combo4, Text2
    QTest::addColumn<QStringList>("found");  // name and consignment number, in order
    struct Case {
        const char* name;
        QStringList inputs;
        QStringList found;
    };
    const Case cases[] = {
        {"name or post code, in the order written",
         {"Acme Ltd", "HU1 1AA", "", "", ""},
         {"Acme Ltd A1", "A_C A4", "Acme Ltd A9"}},
        {"letter case counts", {"ACME LTD", "", "", "", ""}, {}},
        {"whole text only", {"Acme", "", "", "", ""}, {}},
        {"a per cent sign is a letter", {"50%", "", "", "", ""}, {}},
        {"a per cent sign found whole", {"50% Off", "", "", "", ""}, {"50% Off A3"}},
        {"an underscore is a letter", {"A_C", "", "", "", ""}, {"A_C A4"}},
        {"an apostrophe", {"O'Brien & Sons", "", "", "", ""}, {"O'Brien & Sons A2"}},
        {"a double quote is kept as an apostrophe", {"Say 'Hi'", "", "", "", ""}, {"Say 'Hi' A7"}},
        {"a double quote typed finds nothing", {"Say \"Hi\"", "", "", "", ""}, {}},
        {"Windows-1252 letters",
         {QStringLiteral("Zo\u00eb \u00c6r\u00f8 \u20ac"), "", "", "", ""},
         {QStringLiteral("Zo\u00eb \u00c6r\u00f8 \u20ac A6")}},
        {"a letter no file can hold", {QStringLiteral("Zo\u0101"), "", "", "", ""}, {}},
        {"the marker finds empty fields",
         {"", "------", "", "", "------"},
         {"A_C A4", "acme ltd A8"}},
        {"items and consignment number",
         {"", "", "4", "A2", ""},
         {"O'Brien & Sons A2", QStringLiteral("Zo\u00eb \u00c6r\u00f8 \u20ac A6")}},
        {"nothing typed finds nothing", {"", "", "", "", ""}, {}},
    };
    for (const char* source : {"file", "postgres"}) {
        for (const Case& c : cases)
            QTest::addRow("%s: %s", source, c.name) << source << c.inputs << c.found;
    }
}

void TestSharedHistory::searchFinds()
{
    QFETCH(QString, source);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, found);
    REQUIRE_SOURCE(sourceNamed(source));
    SourceDesk desk;
    Form3* form = desk.openHistory(sourceNamed(source), Awkward);
    QVERIFY(form);
    const char* names[] = {"Combo1", "Combo2", "Text1", "Combo4", "Text2"};
    for (int i = 0; i < 5; ++i)
        type(form, names[i], inputs[i]);
    click(form, "Command1");
    QCOMPARE(shownNames(child<MSFlexGrid>(form, "MSFlexGrid1")), found);
    QCOMPARE(child<QLabel>(form, "SearchBx")->text(),
             QString::number(found.size()) + " results have been found.");
    QCOMPARE(child<QLabel>(form, "DamagedBx")->text(), QString());
}

void TestSharedHistory::pickListsAgree_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("file") << "file";
    QTest::newRow("postgres") << "postgres";
}

void TestSharedHistory::pickListsAgree()
{
    QFETCH(QString, source);
    REQUIRE_SOURCE(sourceNamed(source));
    SourceDesk desk;
    Form3* form = desk.openHistory(sourceNamed(source), Awkward);
    QVERIFY(form);
    QCOMPARE(items(child<QComboBox>(form, "Combo1")),
             (QStringList{"50% Off", "A_C", "ABC", "Acme Ltd", "acme ltd", "O'Brien & Sons",
                          "Say 'Hi'", QStringLiteral("Zo\u00eb \u00c6r\u00f8 \u20ac")}));
    QCOMPARE(items(child<QComboBox>(form, "Combo2")),
             (QStringList{"", "HU1 1AA", "HU2 2BB", "HU3 3CC", "HU4 4DD", "HU5 5EE", "HU6 6FF",
                          "HU7 7GG"}));
    QCOMPARE(child<QComboBox>(form, "Combo4")->count(), 9);
}

// A database set up by the version before the pick lists' side tables is brought up to date by
// the first desk that opens it: the lists then hold what its history holds, a name written by
// other means with a double quote in it too.
void TestSharedHistory::olderDatabaseGetsItsPickLists()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SourceDesk desk;
    desk.begin(Source::Postgres, Awkward);
    QVERIFY(pg.psql(desk.shared.database,
                    "DROP TABLE pick_deliverto, pick_postcode, pick_consigno, "
                    "pick_deliverto_blocks, pick_postcode_blocks, pick_consigno_blocks; "
                    "UPDATE tavrolet_schema SET version = 1; "
                    "INSERT INTO history (deliverto, postcode, consigno) "
                    "VALUES ('Say \"Hi\"', 'HU1 1AA', 'B\"1')"));
    Form3* form = desk.openHistory();
    QVERIFY(form);
    QCOMPARE(child<QLabel>(form, "DamagedBx")->text(), QString());
    QCOMPARE(rowsOf(desk.shared, "SELECT version FROM tavrolet_schema"),
             QStringList{QString::number(SharedDatabase::SchemaVersion)});
    QCOMPARE(
        items(child<QComboBox>(form, "Combo1")),
        (QStringList{"50% Off", "A_C", "ABC", "Acme Ltd", "acme ltd", "O'Brien & Sons",
                     "Say \"Hi\"", "Say 'Hi'", QStringLiteral("Zo\u00eb \u00c6r\u00f8 \u20ac")}));
    QCOMPARE(items(child<QComboBox>(form, "Combo2")),
             (QStringList{"", "HU1 1AA", "HU2 2BB", "HU3 3CC", "HU4 4DD", "HU5 5EE", "HU6 6FF",
                          "HU7 7GG"}));
    QCOMPARE(items(child<QComboBox>(form, "Combo4")),
             (QStringList{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "B\"1"}));
}

// Many jobs each adding values to the lists: the lists hold each value once, however often and
// by whichever job it came, and stay so when their blocks are joined on reading, while another
// desk's job is under way.
void TestSharedHistory::pickListsKeptJobByJob()
{
    REQUIRE_POSTGRES(PostgresCluster::instance());
    SourceDesk desk;
    desk.begin(Source::Postgres, {});
    SharedHistory history(desk.shared, SharedHistory::outboxPath(desk.folder.path()));
    QStringList numbers;
    for (int job = 0; job < 40; ++job) {
        const QString number = QStringLiteral("C%1").arg(job, 2, 10, QChar('0'));
        numbers << number;
        Records records = {record(job % 2 ? "Acme Ltd" : "ACME LTD", "HU1 1AA", "1", number, "")};
        if (job % 10 == 0)
            records << record("Acme Ltd", "", "1", number, "");
        history.append(dispatchRecords(records));
        QCOMPARE(history.error(), QString());
    }
    const auto blocks = [&] {
        return rowsOf(desk.shared, "SELECT (SELECT count(*) FROM pick_deliverto_blocks), "
                                   "(SELECT count(*) FROM pick_postcode_blocks), "
                                   "(SELECT count(*) FROM pick_consigno_blocks)");
    };
    QCOMPARE(blocks(), QStringList{"1|1|40"});
    // Another desk's job, not yet committed while the blocks are joined, keeps its values.
    SharedDatabase other(desk.shared);
    QVERIFY(other.open());
    QSqlDatabase otherJob = other.database();
    QVERIFY(otherJob.transaction());
    QSqlQuery adding(otherJob);
    QVERIFY(SharedDatabase::keepPickValues(
        adding, {QStringList{}, QStringList{"HU9 9ZZ"}, QStringList{"C40"}}));
    historysearch::PickLists lists = history.pickLists();
    QCOMPARE(history.error(), QString());
    QCOMPARE(items(lists.deliverTo), (QStringList{"ACME LTD", "Acme Ltd"}));
    QCOMPARE(items(lists.postCode), (QStringList{"", "HU1 1AA"}));
    QCOMPARE(items(lists.consigNo), numbers);
    QCOMPARE(blocks(), QStringList{"1|1|1"});

    QVERIFY(otherJob.commit());
    lists = history.pickLists();
    QCOMPARE(history.error(), QString());
    QCOMPARE(items(lists.postCode), (QStringList{"", "HU1 1AA", "HU9 9ZZ"}));
    QCOMPARE(items(lists.consigNo), numbers + QStringList{"C40"});
    QCOMPARE(blocks(), QStringList{"1|2|2"});
}

// A list longer than a block is kept in blocks of bounded size, so that no reading makes the
// server or the driver hold it whole; one an older program left as a single block is split on
// reading. The values stay the same throughout, an empty one too.
void TestSharedHistory::largeListsKeptInBlocks()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SourceDesk desk;
    desk.begin(Source::Postgres, {});
    SharedHistory history(desk.shared, SharedHistory::outboxPath(desk.folder.path()));
    QStringList numbers{""};
    for (int i = 0; i < 2 * SharedDatabase::PickBlockValues + 100; ++i)
        numbers << QStringLiteral("N%1").arg(i, 5, 10, QChar('0'));
    {
        SharedDatabase db(desk.shared);
        QVERIFY(db.open());
        QSqlDatabase job = db.database();
        QVERIFY(job.transaction());
        QSqlQuery adding(job);
        QVERIFY(SharedDatabase::keepPickValues(adding, {QStringList{}, QStringList{}, numbers}));
        QVERIFY(job.commit());
    }
    const auto blocks = [&] {
        return rowsOf(desk.shared, "SELECT n FROM pick_consigno_blocks ORDER BY n DESC");
    };
    const QStringList bounded{"4096", "4096", "101"};
    QCOMPARE(blocks(), bounded);
    QCOMPARE(items(history.pickLists().consigNo), numbers);
    QCOMPARE(blocks(), bounded);

    QVERIFY(pg.psql(desk.shared.database,
                    "WITH gone AS (DELETE FROM pick_consigno_blocks RETURNING n, vals) INSERT "
                    "INTO pick_consigno_blocks (n, vals) SELECT sum(n), string_agg(vals, '\"') "
                    "FROM gone"));
    QCOMPARE(blocks(), QStringList{"8293"});
    QCOMPARE(items(history.pickLists().consigNo), numbers);
    QCOMPARE(history.error(), QString());
    QCOMPARE(blocks(), bounded);
    QCOMPARE(items(history.pickLists().consigNo), numbers);
}

// The statistics read the shared table as they read the file.
void TestSharedHistory::statisticsAgree()
{
    REQUIRE_POSTGRES(PostgresCluster::instance());
    Records history = Awkward;
    history.append(record("---", "---", "---", "---", "---"));
    history.last()[0] = "---";
    history.append(record("Acme Ltd", "HU1", "x", "B1", "31/02/2026"));
    const QDate from(2026, 12, 1), to(2026, 12, 31);
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    SourceDesk file, shared;
    file.begin(Source::File, history);
    shared.begin(Source::Postgres, history);
    const auto fromFile = deskHistory(file.seams())->statistics(from, to, locale, {});
    const auto fromTable = deskHistory(shared.seams())->statistics(from, to, locale, {});
    QCOMPARE(fromTable.error, QString());
    QCOMPARE(fromFile.total.consignments, qint64(8));
    QCOMPARE(fromTable.total, fromFile.total);
    QCOMPARE(fromTable.deletedRows, qint64(1));
    QCOMPARE(fromTable.dateNotReadable, fromFile.dateNotReadable);
    QCOMPARE(fromTable.distinctCustomers, fromFile.distinctCustomers);
    QCOMPARE(fromTable.days, fromFile.days);
    QCOMPARE(fromTable.services.size(), fromFile.services.size());
    for (std::size_t i = 0; i < fromFile.services.size(); ++i)
        QCOMPARE(fromTable.services[i].name, fromFile.services[i].name);
}

// The rows found in the shared table print again, as found, without a new history row.
void TestSharedHistory::reprintFromTheSharedHistory()
{
    REQUIRE_POSTGRES(PostgresCluster::instance());
    SourceDesk desk;
    Form3* form = desk.openHistory(Source::Postgres, Awkward);
    QVERIFY(form);
    type(form, "Combo1", "Acme Ltd");
    click(form, "Command1");
    MSFlexGrid* grid = child<MSFlexGrid>(form, "MSFlexGrid1");
    for (const int row : {1, 2}) {
        const QModelIndex at = grid->model()->index(row - 1, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton,
                          row == 1 ? Qt::NoModifier : Qt::ControlModifier,
                          grid->visualRect(at).center());
    }
    const int before = desk.printerChoices;
    click(form, "Reprint");
    QCOMPARE(desk.printerChoices, before + 1);
    QCOMPARE(desk.read("printlabels.txt"), recordline::encode(Awkward[0]) +
                                               recordline::encode(Awkward[0]) +
                                               recordline::encode(Awkward[8]));
    QCOMPARE(sharedRows(desk.shared).size(), Awkward.size());
}

// A job in shared mode writes the table, this desk's name beside each consignment, and no
// history.txt.
void TestSharedHistory::printingWritesTheSharedTable()
{
    REQUIRE_POSTGRES(PostgresCluster::instance());
    SourceDesk desk;
    desk.begin(Source::Postgres, {});
    QVERIFY(desk.printList({Awkward[1], Awkward[5]}));
    QCOMPARE(sharedRows(desk.shared, "consigno, deliverto, desk"),
             (QStringList{"A2|O'Brien & Sons|Bench O'Neil",
                          QStringLiteral("A6|Zo\u00eb \u00c6r\u00f8 \u20ac|Bench O'Neil")}));
    QVERIFY(!QFile::exists(desk.file("history.txt")));
    QCOMPARE(desk.read("printlabels.txt").count("\r\n"), 5);
    QCOMPARE(desk.waitingShown(), QString());
}

// A consignment the table refuses for good, whether its history row or a pick list's block
// refuses it, is set aside beside the outbox with the server's reason and said once; the rest
// of its job and the jobs after it reach the table.
void TestSharedHistory::refusedRecordSetAside_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("refused");
    QTest::newRow("history row") << "history"
                                 << "consigno <> 'A5'";
    QTest::newRow("pick list block") << "pick_consigno_blocks"
                                     << "vals NOT LIKE '%A5%'";
}

void TestSharedHistory::refusedRecordSetAside()
{
    QFETCH(QString, table);
    QFETCH(QString, refused);
    REQUIRE_POSTGRES(PostgresCluster::instance());
    SourceDesk desk;
    desk.begin(Source::Postgres, {});
    PostgresCluster& pg = PostgresCluster::instance();
    QVERIFY(pg.psql(desk.shared.database,
                    "ALTER TABLE " + table + " ADD CONSTRAINT refuse CHECK (" + refused + ")"));
    desk.messages.clear();
    QVERIFY(desk.printList({Awkward[3], Awkward[4]}));
    QCOMPARE(sharedRows(desk.shared), QStringList{"A4"});
    QCOMPARE(desk.waitingShown(), QString());
    QTRY_COMPARE(desk.messages.texts().size(), 1);
    const QString said = desk.messages.texts().first();
    QVERIFY2(said.startsWith("The shared database refused a consignment for good: A5 (new row "
                             "for relation \"" +
                             table + "\" violates check constraint \"refuse\""),
             qPrintable(said));
    QVERIFY2(said.contains("historyrefused.txt"), qPrintable(said));
    const QList<QByteArray> aside = desk.read("historyrefused.txt").split('\n');
    QCOMPARE(aside.size(), 2);
    QVERIFY(aside[0].startsWith(recordline::encode(Awkward[4]).chopped(2) + ",\""));
    QVERIFY(aside[0].contains("violates check constraint"));

    QVERIFY(desk.printList({Awkward[0]}));
    QCOMPARE(sharedRows(desk.shared), (QStringList{"A4", "A1"}));
    QVERIFY(pg.psql(desk.shared.database, "ALTER TABLE " + table + " DROP CONSTRAINT refuse"));
    QVERIFY(desk.printList({Awkward[8]}));
    QCOMPARE(sharedRows(desk.shared), (QStringList{"A4", "A1", "A9"}));
    QCOMPARE(desk.waitingShown(), QString());
    QTest::qWait(50);
    QCOMPARE(desk.messages.texts().size(), 1);
}

// The server goes away between two jobs: the labels print, the consignments wait in the
// outbox in the history file's format with an identity each, and reach the table once each
// when it is back.
void TestSharedHistory::serverStoppedMidJob()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SourceDesk desk;
    desk.begin(Source::Postgres, {Awkward[0]});
    const auto restart = qScopeGuard([&pg] { pg.start(); });
    QVERIFY(pg.stop());

    QVERIFY(desk.printList({Awkward[1], Awkward[2]}));
    QCOMPARE(desk.read("printlabels.txt").count("\r\n"), 4);
    const QString outbox = QFileInfo(SharedHistory::outboxPath(desk.folder.path())).fileName();
    // Each line as history.txt holds it, then the identity it was given when it was printed.
    const QList<QByteArray> lines = desk.read(outbox).split('\n');
    QCOMPARE(lines.size(), 3);
    for (int i = 0; i < 2; ++i) {
        const QByteArray line = recordline::encode(Awkward[i + 1]).chopped(2);
        QVERIFY2(lines[i].startsWith(line + ",\"") && lines[i].size() == line.size() + 40,
                 lines[i].constData());
    }
    QVERIFY(lines[0].right(38) != lines[1].right(38));
    QCOMPARE(desk.waitingShown(), QStringLiteral("Shared history: 2 consignments waiting"));
    // The history screen says why it lists nothing.
    Form3* form = desk.openHistory();
    QCOMPARE(child<QLabel>(form, "DamagedBx")->text(),
             QStringLiteral("The shared history cannot be reached."));

    QVERIFY(pg.start());
    QVERIFY(desk.printList({Awkward[3]}));
    QCOMPARE(sharedRows(desk.shared), (QStringList{"A1", "A2", "A3", "A4"}));
    QCOMPARE(desk.read(outbox), QByteArray());
    QCOMPARE(desk.waitingShown(), QString());
    QVERIFY(desk.printList({Awkward[4]}));
    QCOMPARE(sharedRows(desk.shared), (QStringList{"A1", "A2", "A3", "A4", "A5"}));
}

// A server that answers but cannot take the rows (another session holds the table) lets the
// job go on after a few seconds, its consignments waiting; without a limit it would wait for
// ever.
void TestSharedHistory::stalledServerDoesNotHoldTheJob()
{
    REQUIRE_POSTGRES(PostgresCluster::instance());
    SourceDesk desk;
    desk.begin(Source::Postgres, {});
    SharedDatabase holder(desk.shared);
    QVERIFY(holder.open());
    QSqlDatabase held = holder.database();
    QVERIFY(held.transaction());
    QSqlQuery lock(held);
    QVERIFY(lock.exec("LOCK TABLE history IN ACCESS EXCLUSIVE MODE"));

    QVERIFY(desk.printList({Awkward[0]}));
    QCOMPARE(desk.waitingShown(), QStringLiteral("Shared history: 1 consignment waiting"));
    QVERIFY(held.rollback());
    QVERIFY(desk.printList({Awkward[1]}));
    QCOMPARE(sharedRows(desk.shared), (QStringList{"A1", "A2"}));
}

void TestSharedHistory::waitingSentAtStartUp()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SourceDesk desk;
    desk.begin(Source::Postgres, {});
    {
        const auto restart = qScopeGuard([&pg] { pg.start(); });
        QVERIFY(pg.stop());
        QVERIFY(desk.printList({Awkward[6], Awkward[7]}));
        desk.app.reset();
    }
    QVERIFY(pg.isRunning());
    desk.start();
    QTRY_COMPARE(sharedRows(desk.shared), (QStringList{"A7", "A8"}));
    QCOMPARE(desk.waitingShown(), QString());
}

enum class Fault { LongField, Latin1, DropAtCommit, KilledMidJob, Restarted };

// The server or the network misbehaves during the first of three jobs: every consignment
// reaches the table once, none is left waiting, and the user is told why once when a job's
// consignments had to wait; a database that cannot hold the labels' letters is refused, naming
// its encoding, and everything waits on the desk.
void TestSharedHistory::faultsLeaveEachConsignmentOnce_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("told"); // in the one message; empty: none
    QTest::newRow("a field of 10,000 characters") << Fault::LongField << QString();
    QTest::newRow("a LATIN1 database") << Fault::Latin1 << "the encoding LATIN1";
    QTest::newRow("connection dropped at COMMIT") << Fault::DropAtCommit << "Writing the history";
    QTest::newRow("server killed mid-job") << Fault::KilledMidJob << "Writing the history";
    QTest::newRow("server restarted") << Fault::Restarted << QString();
}

void TestSharedHistory::faultsLeaveEachConsignmentOnce()
{
    QFETCH(Fault, fault);
    QFETCH(QString, told);
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings socket = pg.newDatabase();
    if (fault == Fault::Latin1) {
        QVERIFY(pg.psql("postgres", "DROP DATABASE " + socket.database));
        QVERIFY(pg.psql("postgres", "CREATE DATABASE " + socket.database +
                                        " ENCODING 'LATIN1' TEMPLATE template0"));
    } else {
        SharedDatabase db(socket);
        QVERIFY2(db.open(), qPrintable(db.errorString()));
    }
    TcpRelay relay(quint16(pg.port()));
    SourceDesk desk;
    desk.beginShared(throughRelay(socket, relay));
    QTest::qWait(50); // start-up's look at the outbox
    desk.messages.clear();

    Records first = {record("Acme Ltd", "HU1 1AA", "1", "F1", "14/12/2026"),
                     record(QStringLiteral("Caf\u00e9 \u2019Zo\u00eb\u2019 \u20ac"), "HU2 2BB", "2",
                            "F2", "14/12/2026")};
    const auto restart = qScopeGuard([&pg] { pg.start(); });
    QThread* killer = nullptr;
    switch (fault) {
    case Fault::LongField:
        first[0][1] = incompressible(10000);
        break;
    case Fault::DropAtCommit:
        relay.dropAfterClientSends("COMMIT");
        break;
    case Fault::KilledMidJob:
        // The job's rows take a while, and the server process writing them is killed then.
        QVERIFY(pg.psql(socket.database,
                        "CREATE FUNCTION linger() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                        "PERFORM pg_sleep(0.5); RETURN NULL; END$$; CREATE TRIGGER linger AFTER "
                        "INSERT ON history FOR EACH ROW EXECUTE FUNCTION linger()"));
        killer = QThread::create([&socket] {
            QString pid;
            if (waitForRows(socket,
                            "SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                            "'Tavrolet' AND query LIKE 'EXECUTE%'",
                            "1") &&
                PostgresCluster::instance().psql(
                    socket.database,
                    "SELECT pid FROM pg_stat_activity WHERE application_name = 'Tavrolet' AND "
                    "query LIKE 'EXECUTE%'",
                    &pid))
                ::kill(pid.toInt(), SIGKILL);
        });
        killer->start();
        break;
    case Fault::Latin1:
    case Fault::Restarted:
        break;
    }
    QVERIFY(desk.printList(first));
    if (killer) {
        QVERIFY(killer->wait(30000));
        delete killer;
        QVERIFY(waitForRows(socket, "SELECT 1", "1")); // back from its recovery
        QVERIFY(pg.psql(socket.database, "DROP TRIGGER linger ON history"));
    }
    if (fault == Fault::Restarted) {
        QVERIFY(pg.stop());
        QVERIFY(pg.start());
    }
    QVERIFY(desk.printList({record("Acme Ltd", "HU1 1AA", "1", "F3", "15/12/2026")}));
    QVERIFY(desk.printList({record("Acme Ltd", "HU1 1AA", "1", "F4", "15/12/2026")}));

    if (fault == Fault::Latin1) {
        QCOMPARE(rowsOf(socket, "SELECT count(*) FROM pg_tables WHERE tablename = 'history'"),
                 QStringList{"0"});
        QCOMPARE(desk.waitingShown(), QStringLiteral("Shared history: 4 consignments waiting"));
    } else {
        QCOMPARE(sharedRows(socket), (QStringList{"F1", "F2", "F3", "F4"}));
        QCOMPARE(sharedRows(socket, "deliverto")[0], first[0][1]);
        QCOMPARE(desk.waitingShown(), QString());
    }
    if (told.isEmpty()) {
        QTest::qWait(50);
        QCOMPARE(desk.messages.texts(), QStringList());
    } else {
        QTRY_COMPARE(desk.messages.texts().size(), 1);
        QVERIFY2(desk.messages.texts()[0].contains(told), qPrintable(desk.messages.texts()[0]));
    }
}

// The program is killed after the server committed a job that sent the outbox, before the outbox
// was emptied: started again, it sends the outbox again, and each consignment is in the table
// once.
void TestSharedHistory::killedBetweenCommitAndEmptyingTheOutbox()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings socket = pg.newDatabase();
    {
        SharedDatabase db(socket);
        QVERIFY2(db.open(), qPrintable(db.errorString()));
    }
    // The commit takes a while, so that the relay can hold back the server's answer to it.
    QVERIFY(pg.psql(socket.database,
                    "CREATE FUNCTION linger() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM "
                    "pg_sleep(0.3); RETURN NULL; END$$; CREATE CONSTRAINT TRIGGER linger AFTER "
                    "INSERT ON history DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                    "FUNCTION linger()"));
    TcpRelay relay(quint16(pg.port()));
    SourceDesk desk;
    const SharedSettings shared = throughRelay(socket, relay);
    QString error;
    QVERIFY(shared.save(desk.folder.path(), &error));
    // Two consignments printed while the server could not be reached.
    const QString outbox = SharedHistory::outboxPath(desk.folder.path());
    std::vector<HistoryOutbox::Entry> waiting;
    for (const Records::value_type& r : {Awkward[0], Awkward[1]})
        waiting.push_back({DispatchRecord::fromFields(r), HistoryOutbox::newIdent()});
    HistoryOutbox(outbox).append(waiting);

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {"--print-desk", desk.folder.path(), "K", "1"});
    QVERIFY(waitForRows(socket,
                        "SELECT count(*) FROM pg_stat_activity WHERE query = 'COMMIT' AND state = "
                        "'active'",
                        "1"));
    relay.stall();
    QVERIFY(waitForRows(socket, "SELECT count(*) FROM history", "3"));
    program.kill();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(SharedHistory::waiting(outbox), qsizetype(2));

    relay.pass();
    QVERIFY(pg.psql(socket.database, "DROP TRIGGER linger ON history"));
    desk.startPrinting(); // which sends what waits
    QTRY_COMPARE(SharedHistory::waiting(outbox), qsizetype(0));
    QCOMPARE(sharedRows(socket), (QStringList{"A1", "A2", "K0000"}));
}

// Two program processes, each with its own data folder, print 500 consignments and add 200
// customers at the same time, one job and one customer at a time: every consignment and every
// customer is in the shared database once.
void TestSharedHistory::twoDesksAtOnce()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings shared = pg.newDatabase();
    QTemporaryDir folders[2];
    QProcess desks[2];
    for (int d = 0; d < 2; ++d) {
        shared.desk = QStringLiteral("Desk %1").arg(QChar('P' + d));
        QString error;
        QVERIFY2(shared.save(folders[d].path(), &error), qPrintable(error));
        desks[d].setProcessChannelMode(QProcess::ForwardedChannels);
        desks[d].start(QCoreApplication::applicationFilePath(),
                       {"--print-desk", folders[d].path(), QString(QChar('P' + d))});
    }
    for (QProcess& p : desks) {
        QVERIFY(p.waitForFinished(240000));
        QCOMPARE(p.exitCode(), 0);
    }
    QCOMPARE(rowsOf(shared, "SELECT count(*), count(DISTINCT consigno) FROM history"),
             QStringList{"1000|1000"});
    QCOMPARE(rowsOf(shared, "SELECT count(*), count(DISTINCT name) FROM customers"),
             QStringList{"400|400"});
    // Each desk's consignments in the order it printed them.
    for (int d = 0; d < 2; ++d) {
        const QStringList rows = rowsOf(shared, QStringLiteral("SELECT consigno FROM history WHERE "
                                                               "desk = 'Desk %1' ORDER BY id")
                                                    .arg(QChar('P' + d)));
        QCOMPARE(rows.size(), 500);
        for (int i = 0; i < 500; ++i)
            QCOMPARE(rows[i], QStringLiteral("%1%2").arg(QChar('P' + d)).arg(i, 4, 10, QChar('0')));
        QCOMPARE(SharedHistory::waiting(SharedHistory::outboxPath(folders[d].path())),
                 qsizetype(0));
    }
}

// A reading cancelled at its first telling stops within the page it reads: the driver is not
// left to take the thousands of rows a single query would still hold.
void TestSharedHistory::cancelledReadingStopsWithinAPage_data()
{
    QTest::addColumn<bool>("search");
    QTest::newRow("search") << true;
    QTest::newRow("statistics") << false;
}

void TestSharedHistory::cancelledReadingStopsWithinAPage()
{
    QFETCH(bool, search);
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings s = pg.newDatabase();
    s.desk = QStringLiteral("Bench");
    constexpr int Rows = 5000;
    Records many;
    for (int i = 0; i < Rows; ++i)
        many << record("Acme Ltd", "HU1 1AA", "1", QStringLiteral("C%1").arg(i), "14/12/2026");
    const QTemporaryDir folder;
    SharedHistory history(s, SharedHistory::outboxPath(folder.path()));
    history.append(dispatchRecords(many));
    QCOMPARE(history.error(), QString());
    int told = 0;
    const ScanProgress cancel = [&told](qint64) { return ++told, false; };
    if (search) {
        const auto found = history.search({"Acme Ltd", "", "", "", ""}, cancel);
        QVERIFY(found.cancelled());
        QVERIFY2(found.size() < Rows, qPrintable(QString::number(found.size())));
    } else {
        const auto result =
            history.statistics(QDate(2026, 12, 1), QDate(2026, 12, 31),
                               QLocale(QLocale::English, QLocale::UnitedKingdom), cancel);
        QVERIFY(result.cancelled);
        QVERIFY(result.total.consignments < Rows);
    }
    QCOMPARE(told, 1);
    QCOMPARE(history.error(), QString());
}

// A server that stops answering as the user works: the window paints all the while, the work
// gives up within 5 s and says why, and works again once the server answers.
void TestSharedHistory::silentServerLeavesTheWindowPainting_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("history search") << "Form3" << false;
    QTest::newRow("history search cancelled") << "Form3" << true;
    QTest::newRow("statistics") << "Statistics" << false;
    QTest::newRow("customer saved") << "Customer" << false;
}

void TestSharedHistory::silentServerLeavesTheWindowPainting()
{
    QFETCH(QString, screen);
    QFETCH(bool, cancel);
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    RelayDesk desk;
    desk.begin({Awkward[0], Awkward[8]});
    QVERIFY(pg.psql(desk.shared.database, "INSERT INTO customers (name) VALUES ('Acme Ltd')"));
    desk.screens().openMaximized(screen);
    QWidget* form = desk.screens().ifOpen(screen);
    QVERIFY(form);
    const auto act = [&] {
        if (screen == "Form3") {
            type(form, "Combo1", "Acme Ltd");
            click(form, "Command1");
        } else if (screen == "Statistics") {
            click(form, "ShowButton");
        } else {
            click(form, "EditButton");
            auto* name = child<QLineEdit>(form, "Text1");
            name->selectAll();
            keyClicks(name, "Acme Holdings");
            click(form, "SaveEditButton");
        }
    };
    desk.messages.clear();

    desk.relay->stall();
    {
        const Valve valve(*desk.relay, std::chrono::seconds(10));
        PaintCounter counter(desk.app->mainWindow());
        // The progress shows after a second by the desk's clock: at its second telling here.
        if (cancel)
            desk.clock.stepOnEachReading(600);
        DialogWatcher watcher("SearchProgress", [](QDialog* d) {
            QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
        });
        QElapsedTimer waited;
        waited.start();
        act();
        desk.clock.stepOnEachReading(0);
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY2(counter.paints >= 10, qPrintable(QString::number(counter.paints)));
        QCOMPARE(watcher.shown(), cancel ? 1 : 0);
    }
    if (cancel) {
        QCOMPARE(child<QLabel>(form, "SearchBx")->text(), "Cancelled: 0 results found so far.");
        QCOMPARE(child<QLabel>(form, "DamagedBx")->text(), QString());
    } else if (screen == "Form3") {
        QCOMPARE(child<QLabel>(form, "DamagedBx")->text(),
                 QStringLiteral("The shared history cannot be reached."));
        QCOMPARE(child<QLabel>(form, "SearchBx")->text(), "0 results have been found.");
    } else if (screen == "Statistics") {
        QCOMPARE(desk.messages.texts().size(), 1);
        QVERIFY2(desk.messages.texts()[0].startsWith(
                     "The dispatch history could not be read to its end: "),
                 qPrintable(desk.messages.texts()[0]));
    } else {
        QCOMPARE(desk.messages.texts().size(), 1);
        QVERIFY2(desk.messages.texts()[0].startsWith(
                     "The changes to the customer could not be saved: The shared database "
                     "stopped answering"),
                 qPrintable(desk.messages.texts()[0]));
        QCOMPARE(child<QLineEdit>(form, "Text1")->text(), QStringLiteral("Acme Holdings"));
    }

    desk.relay->pass();
    desk.messages.clear();
    act();
    QCOMPARE(desk.messages.texts(), QStringList());
    if (screen == "Form3") {
        QCOMPARE(child<QLabel>(form, "SearchBx")->text(), "2 results have been found.");
        QCOMPARE(child<QLabel>(form, "DamagedBx")->text(), QString());
    } else if (screen == "Statistics") {
        QCOMPARE(child<QLabel>(form, "Consignments")->text(), "1");
    } else {
        QCOMPARE(rowsOf(desk.shared, "SELECT name FROM customers"), QStringList{"Acme Holdings"});
    }
}

// Jobs printed while the server does not answer: each prints at once, its consignments wait
// on the desk, the user is told why once; when the server answers again every consignment
// reaches it once.
void TestSharedHistory::silentServerHoldsNoJob()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    RelayDesk desk;
    desk.begin({Awkward[0]});
    desk.messages.clear();
    desk.relay->stall();
    {
        const Valve valve(*desk.relay, std::chrono::seconds(20));
        const Records jobs[] = {{Awkward[1], Awkward[2]}, {Awkward[3]}, {Awkward[4]}};
        for (const Records& job : jobs) {
            QElapsedTimer waited;
            waited.start();
            QVERIFY(desk.printList(job));
            QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
            qsizetype labels = 0;
            for (const QStringList& consignment : job)
                labels += consignment[8].toInt();
            QCOMPARE(desk.read("printlabels.txt").count("\r\n"), labels);
        }
    }
    QCOMPARE(desk.waitingShown(), QStringLiteral("Shared history: 4 consignments waiting"));
    QCOMPARE(desk.messages.texts().size(), 1);
    QVERIFY2(desk.messages.texts()[0].contains("This job's consignments wait on this desk"),
             qPrintable(desk.messages.texts()[0]));

    desk.relay->pass();
    QVERIFY(desk.printList({Awkward[5]}));
    QCOMPARE(sharedRows(desk.shared), (QStringList{"A1", "A2", "A3", "A4", "A5", "A6"}));
    QCOMPARE(desk.waitingShown(), QString());
}

// A connection over the network notices a peer that is gone within seconds, where the system's
// defaults take hours: keepalives probe it while it idles, and bytes sent but not acknowledged
// end it.
void TestSharedHistory::connectionNoticesADeadPeer()
{
    REQUIRE_POSTGRES(PostgresCluster::instance());
    RelayDesk desk;
    desk.reach({});
    SharedDatabase db(desk.shared);
    QVERIFY2(db.open(), qPrintable(db.errorString()));
    const QList<int> sockets = connectionwatch::sockets(QThread::currentThread());
    QCOMPARE(sockets.size(), 1);
    const auto option = [&sockets](int level, int name) {
        int value = -1;
        socklen_t size = sizeof value;
        if (getsockopt(sockets[0], level, name, &value, &size) != 0)
            return -1;
        return value;
    };
    QCOMPARE(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    const int probed = option(IPPROTO_TCP, TCP_KEEPIDLE) +
                       option(IPPROTO_TCP, TCP_KEEPINTVL) * option(IPPROTO_TCP, TCP_KEEPCNT);
    QVERIFY2(probed > 0 && probed <= 5, qPrintable(QString::number(probed)));
    const int unacknowledged = option(IPPROTO_TCP, TCP_USER_TIMEOUT);
    QVERIFY2(unacknowledged > 0 && unacknowledged <= 5000,
             qPrintable(QString::number(unacknowledged)));
    db.close();
    QCOMPARE(connectionwatch::sockets(QThread::currentThread()), QList<int>());
}

// One desk of twoDesksAtOnce: 500 one-consignment jobs, as "Print this label." runs them, and
// between them 200 customers added as the customer screen adds them.
static int printDesk(const QString& folder, const QString& prefix, int jobs = 500)
{
    Seams seams;
    seams.dataFolder = folder;
    seams.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    SharedCustomerSource customers(SharedSettings::load(folder));
    if (!customers.Refresh()) {
        qWarning("no customers: %s", qPrintable(customers.errorString()));
        return 1;
    }
    for (int i = 0; i < jobs; ++i) {
        const QString number = QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QChar('0'));
        const auto consignment = DispatchRecord::fromFields(
            record("Desk " + prefix, "HU1 1AA", "1", number, "14/12/2026"));
        try {
            labeljob::runSingleLabelJob(consignment, seams.locale,
                                        seams.dataFile("printlabels.txt"), *deskHistory(seams));
        } catch (const JobFailure& failure) {
            qWarning("job %d failed: %s", i, qPrintable(failure.message()));
            return 1;
        }
        if (i % 5 >= 2)
            continue;
        customers.AddNew();
        customers.setNewField(CustomerRecord::Name, "Customer " + number);
        if (!customers.storeNew()) {
            qWarning("customer %d not stored: %s", i, qPrintable(customers.errorString()));
            return 1;
        }
    }
    return SharedHistory::waiting(SharedHistory::outboxPath(folder)) == 0 ? 0 : 2;
}

// A desk whose name is empty (no name kept, no host name to fall back on) still records.
void TestSharedHistory::deskWithoutANameRecords()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings s = pg.newDatabase();
    s.desk = QString();
    const QTemporaryDir folder;
    SharedHistory history(s, SharedHistory::outboxPath(folder.path()));
    history.append(dispatchRecords({record("Acme Ltd", "HU1 1AA", "1", "C1", "14/12/2026")}));
    QCOMPARE(history.error(), QString());
    QCOMPARE(SharedHistory::waiting(SharedHistory::outboxPath(folder.path())), 0);
    QCOMPARE(history.search({"Acme Ltd", "", "", "", ""}).size(), 1);
}

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "--print-desk") {
        QCoreApplication app(argc, argv);
        return printDesk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         argc == 5 ? QByteArray(argv[4]).toInt() : 500);
    }
    QApplication app(argc, argv);
    TestSharedHistory test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_shared_history.moc"
