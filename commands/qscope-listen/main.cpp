// qscope-listen: answers KURVO's trigger as the companion program would.
// It listens at the local socket QSCOPE.System in the per-user runtime
// folder, prints every command it receives on a line of its own and answers
// "OK".

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>

#include "base/user_folders.h"

namespace {

// A command is one short line; a peer that sends more without a line feed
// is not a trigger and is dropped.
constexpr qint64 kMaxCommandBytes = 64 * 1024;

// Written to by the signal handler, read by the event loop.
int signal_pipe[2] = {-1, -1};

void print_usage(std::FILE* to, const std::string& path)
{
    std::fprintf(to,
                 "使い方: qscope-listen [--help]\n"
                 "\n"
                 "KURVO のトリガ（[制御] → [トリガ]）が話しかける連携アプリケーションの代わりに、\n"
                 "ローカルソケット %s で待ち受けます。\n"
                 "受け取ったコマンドを 1 行ずつ標準出力に書き、それぞれに \"OK\" と答えます。\n"
                 "Ctrl+C（SIGINT）、SIGTERM または SIGHUP で終わり、ソケットを消します。\n"
                 "\n"
                 "ソケットのフォルダは $XDG_RUNTIME_DIR、設定されていなければ $TMPDIR、\n"
                 "それもなければ /tmp です。KURVO も同じフォルダを見ます。\n"
                 "\n"
                 "  -h, --help  この説明を表示して終わります\n",
                 path.c_str());
}

std::string user_name(uid_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? std::string(entry->pw_name) : "uid " + std::to_string(uid);
}

bool someone_listens(const QString& path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    return probe.waitForConnected(1000);
}

// Whether the name is free to listen at; a socket of ours that nobody
// listens at any more, left by a listener that did not end cleanly, is
// removed. Otherwise says why not.
bool claim(const std::string& path)
{
    struct stat file {};
    if (::lstat(path.c_str(), &file) != 0) return true;
    if (file.st_uid != ::geteuid()) {
        std::fprintf(stderr,
                     "qscope-listen: %s は別のユーザー（%s）が使っているため、待ち受けできません。\n"
                     "そのユーザーにプログラムを終了してもらうか、ユーザーごとの実行時フォルダ "
                     "XDG_RUNTIME_DIR を設定してから起動してください（KURVO にも同じ値を）。\n",
                     path.c_str(), user_name(file.st_uid).c_str());
        return false;
    }
    if (!S_ISSOCK(file.st_mode)) {
        std::fprintf(stderr,
                     "qscope-listen: %s にソケットではないファイルがあります。"
                     "中身を確かめてから、消すか別の場所へ移してください。\n",
                     path.c_str());
        return false;
    }
    if (someone_listens(QString::fromStdString(path))) {
        std::fprintf(stderr, "qscope-listen: %s では既に別のプログラムが待ち受けています\n",
                     path.c_str());
        return false;
    }
    ::unlink(path.c_str());
    return true;
}

void on_signal(int)
{
    const char stop = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(signal_pipe[1], &stop, 1);
}

// SIGINT, SIGTERM and SIGHUP end the event loop, so that the server closes
// and its socket file goes.
bool quit_on_signals(QCoreApplication& app)
{
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        if (::sigaction(signal, &action, nullptr) != 0) return false;
    return true;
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
    const std::string path = (kurvo::runtime_directory() / "QSCOPE.System").string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            print_usage(stdout, path);
            return 0;
        }
        std::fprintf(stderr, "qscope-listen: %s: %s\n詳しくは qscope-listen --help を見てください。\n",
                     arg.starts_with("-") ? "知らないオプションです" : "引数は取りません",
                     arg.c_str());
        return 2;
    }

    QCoreApplication app(argc, argv);
    if (!claim(path)) return 1;
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!quit_on_signals(app)) {
        std::perror("qscope-listen: シグナルを受け取る準備ができません");
        return 1;
    }
    if (!server.listen(QString::fromStdString(path))) {
        std::fprintf(stderr, "qscope-listen: %s で待ち受けできません: %s\n", path.c_str(),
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
    app.exec();
    server.close();  // removes the socket file
    return 0;
}
