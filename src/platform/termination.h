#pragma once
// SIGTERM and SIGINT (a logout, a shutdown, Ctrl+C in the terminal) as a Qt signal on the
// window thread, so the program can save what it must before it ends. The signal handler only
// writes one byte into a pipe; everything else happens when the event loop reads it.
#include <QObject>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Gives the handlers back to what they were.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Catches both signals from now on; one watcher per process. False (and nothing caught)
    // when the pipe cannot be made or another watcher is installed.
    bool Install();

  signals:
    // One of the signals came: its number.
    void arrived(int signal);

  private:
    void Read();
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

} // namespace platform
