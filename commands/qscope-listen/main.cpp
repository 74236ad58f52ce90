// qscope-listen: answers KURVO's trigger as the companion program would.
// It listens at the local socket QSCOPE.System in the temporary folder,
// prints every command it receives on a line of its own and answers "OK".

#include <cstdio>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

const char* const kServerName = "QSCOPE.System";
// A command is one short line; a peer that sends more without a line feed
// is not a trigger and is dropped.
constexpr qint64 kMaxCommandBytes = 64 * 1024;

bool someone_listens()
{
    QLocalSocket probe;
    probe.connectToServer(kServerName);
    return probe.waitForConnected(1000);
}

void serve(QLocalSocket* peer)
{
    while (peer->canReadLine()) {
        QByteArray line = peer->readLine();
        line.chop(line.endsWith("\r\n") ? 2 : 1);
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        peer->write("OK\n");
        peer->flush();
    }
    if (peer->bytesAvailable() > kMaxCommandBytes) peer->abort();
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (someone_listens()) {
        std::fprintf(stderr, "qscope-listen: %s では既に別のプログラムが待ち受けています\n",
                     kServerName);
        return 1;
    }
    // What is left there now was left by a companion that did not end cleanly.
    QLocalServer::removeServer(kServerName);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(kServerName)) {
        std::fprintf(stderr, "qscope-listen: %s で待ち受けできません: %s\n", kServerName,
                     qPrintable(server.errorString()));
        return 1;
    }
    std::fprintf(stderr, "qscope-listen: %s で待ち受けています\n",
                 qPrintable(server.fullServerName()));

    QObject::connect(&server, &QLocalServer::newConnection, [&server] {
        while (QLocalSocket* peer = server.nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] { serve(peer); });
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            serve(peer);
        }
    });
    return app.exec();
}
