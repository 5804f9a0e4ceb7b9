/*
 * Pins the byte format of pipe messages and checks how they are parsed and received. The first
 * tests work on plain byte arrays: encode's exact output, and parse's verdict on whole, partial
 * and broken input. The others send bytes through real local sockets in a temporary folder, to see
 * receive cope with a split message, silence and garbage.
 */
#include "TirpipeMessage.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the literals only group the
// bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestTirpipeMessage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A connected pair on a socket of our own: the client end and the server end.
    struct Pair
    {
        // The server owns the socket it hands out, so "served" must not be deleted and is valid
        // only as long as the server.
        QLocalServer server;
        QLocalSocket client;
        QLocalSocket* served = nullptr;
    };
    // Works on one thread because the system queues the connection until the server accepts it.
    // Returns false if any step fails or takes over 5 seconds.
    bool connectPair(Pair& p)
    {
        const QString name = m_dir.filePath(QStringLiteral("pipe"));
        // Rows reuse the same name, and on Unix a socket file left behind would make listen fail.
        QLocalServer::removeServer(name);
        if (!p.server.listen(name))
            return false;
        p.client.connectToServer(name);
        if (!p.client.waitForConnected(5000) || !p.server.waitForNewConnection(5000))
            return false;
        p.served = p.server.nextPendingConnection();
        return p.served != nullptr;
    }

private slots:
    void bytesOnTheWireAreFixed()
    {
        // The length counts bytes, not characters, and is big-endian: 4 characters of 2 bytes each
        // give 00000008. The acknowledgement below has no length in front.
        QCOMPARE(TirpipeMessage::encode(QStringLiteral("PING")), hex("00000008 0050 0049 004E 0047"));
        QCOMPARE(TirpipeMessage::acknowledgement(), hex("0001"));
        // Beyond Latin-1: UTF-16 code units, a surrogate pair for U+1D11E.
        QCOMPARE(TirpipeMessage::encode(QString::fromUtf8("\xe9\x9b\xa8\xf0\x9d\x84\x9e")),
                 hex("00000006 96E8 D834 DD1E"));
    }

    void parseTellsWholeFromPartialFromBroken_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("text");
        const QByteArray job = TirpipeMessage::encode(QStringLiteral("/m/Canción.mp3|245.123|17"));
        QTest::newRow("whole job") << job << int(TirpipeMessage::Parse::Complete)
                                   << QStringLiteral("/m/Canción.mp3|245.123|17");
        QTest::newRow("empty text") << hex("00000000") << int(TirpipeMessage::Parse::Complete) << QString();
        // An all-ones length is how QDataStream writes a null QString. QCOMPARE treats null and
        // empty strings as equal, so this row accepts either.
        QTest::newRow("null string") << hex("ffffffff") << int(TirpipeMessage::Parse::Complete) << QString();
        QTest::newRow("nothing yet") << QByteArray() << int(TirpipeMessage::Parse::NeedMore) << QString();
        QTest::newRow("half a length") << hex("0000") << int(TirpipeMessage::Parse::NeedMore) << QString();
        // The cut falls inside the text: the 4 length bytes are whole, the announced text is not.
        QTest::newRow("half the text") << job.left(job.size() / 2) << int(TirpipeMessage::Parse::NeedMore) << QString();
        QTest::newRow("odd byte count") << hex("00000003 004100") << int(TirpipeMessage::Parse::Malformed) << QString();
        // An oversized length is refused at once, although most of the text is still to come;
        // NeedMore would keep a reader waiting for it.
        QTest::newRow("four gigabytes announced") << hex("fffffff0 0041") << int(TirpipeMessage::Parse::Malformed) << QString();
        // 0x00100002 is 1048578, an even number, so the size alone makes it malformed and not an
        // odd byte count.
        QTest::newRow("just over the limit") << hex("00100002") << int(TirpipeMessage::Parse::Malformed) << QString();
        QTest::newRow("bytes after the text") << job + hex("00") << int(TirpipeMessage::Parse::Malformed) << QString();
        // Found by fuzz_tirpipe: a null string read as whole whatever followed it.
        QTest::newRow("bytes after a null string") << hex("ffffffff 7ffffffe 004128") << int(TirpipeMessage::Parse::Malformed) << QString();
    }
    void parseTellsWholeFromPartialFromBroken()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        QFETCH(QString, text);
        // A value no row expects, which proves that parse overwrites the text even when it returns
        // NeedMore or Malformed.
        QString got = QStringLiteral("stale");
        QCOMPARE(int(TirpipeMessage::parse(bytes, got)), expected);
        QCOMPARE(got, text);
    }

    void receiveWaitsForAMessageSentInPieces()
    {
        const QString name = m_dir.filePath(QStringLiteral("pieces"));
        QLocalServer server;
        QVERIFY(server.listen(name));
        const QByteArray bytes = TirpipeMessage::encode(QStringLiteral("/music/a|1|2"));
        // A client on a thread of its own, so its pause does not stall the server's wait.
        std::thread client([&] {
            QLocalSocket socket;
            socket.connectToServer(name);
            if (!socket.waitForConnected(5000))
                return;
            // Three bytes end inside the 4-byte length, so the receiver cannot even know the size
            // yet. The other 25 of the 28 bytes follow after the pause.
            socket.write(bytes.left(3));
            socket.waitForBytesWritten(5000);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            socket.write(bytes.mid(3));
            socket.waitForBytesWritten(5000);
            socket.waitForDisconnected(5000);
        });
        // No QVERIFY may stand between starting the thread and join(): it returns on failure, and
        // destroying a thread not yet joined ends the program. The result is therefore kept and
        // checked afterwards.
        QString text;
        bool received = false;
        if (server.waitForNewConnection(5000)) {
            QLocalSocket* served = server.nextPendingConnection();
            received = TirpipeMessage::receive(*served, 5000, text);
            // Releases the client from waitForDisconnected, which would otherwise use up its 5
            // seconds before join() returns.
            served->disconnectFromServer();
        }
        client.join();
        QVERIFY(received);
        QCOMPARE(text, QStringLiteral("/music/a|1|2"));
    }

    // "received" tells whether any bytes came, not whether they made a message: both garbage rows
    // expect true. 0xdeadbeef is far too large as a length, and 00000010 announces 16 bytes that
    // never follow.
    void receiveOfSilenceOrGarbage_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("received");
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("random bytes") << hex("deadbeef0102030405") << true;
        QTest::newRow("a length and no text") << hex("00000010") << true;
    }
    void receiveOfSilenceOrGarbage()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, received);
        Pair p;
        QVERIFY(connectPair(p));
        if (!sent.isEmpty()) {
            p.client.write(sent);
            // Pushes the bytes out now, since no event loop runs here to do it.
            p.client.flush();
        }
        QString text = QStringLiteral("stale");
        QCOMPARE(TirpipeMessage::receive(*p.served, 300, text), received);
        // The text must be emptied in each row, so after a true result an empty text is what marks
        // an unusable message.
        QVERIFY(text.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTirpipeMessage)
#include "tst_tirpipemessage.moc"
