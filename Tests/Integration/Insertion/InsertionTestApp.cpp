// A small app for the insertion tests: a main window with an Edit menu and a text field, a
// sign-in window with a password field, a window of many labels, and a notes window whose heading
// starts a sentence with "The" above a text field. It reads commands on standard input ("show main",
// "show login", "show long", "show notes", "quit") and reports on standard output "ready",
// "active <window>" when a window becomes active, "field:<text>" when the main text field changes
// and "note:<text>" when the notes field does. The password field is reported only as
// "password-length:<n>", never its text.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void report(const QString& line)
{
    std::fputs((line + "\n").toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class ActivationReporter : public QObject {
public:
    ActivationReporter(QWidget* window, QString name) : QObject(window), name_(std::move(name))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            report("active " + name_);
        return false;
    }

private:
    QString name_;
};

void bringUp(QWidget* window, QWidget* focus)
{
    window->show();
    window->raise();
    window->activateWindow();
    focus->setFocus();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("insertion-test-app");
    QGuiApplication::setDesktopFileName("ai.zudavezovav.orvane.insertion-test");

    QMainWindow main;
    main.setWindowTitle("Insertion Test");
    auto* field = new QLineEdit;
    field->setAccessibleName("Text field");
    main.setCentralWidget(field);
    QMenu* edit = main.menuBar()->addMenu("&Edit");
    edit->addAction("&Copy");
    QAction* paste = edit->addAction("&Paste");
    QObject::connect(paste, &QAction::triggered, field, &QLineEdit::paste);
    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) { report("field:" + text); });
    new ActivationReporter(&main, "main");

    QWidget login;
    login.setWindowTitle("Sign In");
    auto* loginLayout = new QVBoxLayout(&login);
    loginLayout->addWidget(new QLabel("Sign in to continue"));
    auto* user = new QLineEdit("alice");
    user->setAccessibleName("User");
    loginLayout->addWidget(user);
    auto* password = new QLineEdit("s3cret-value");
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName("Password");
    loginLayout->addWidget(password);
    QObject::connect(password, &QLineEdit::textChanged,
                     [](const QString& text) { report("password-length:" + QString::number(text.size())); });
    new ActivationReporter(&login, "login");

    QWidget longWindow;
    longWindow.setWindowTitle("Long");
    auto* longLayout = new QVBoxLayout(&longWindow);
    for (int i = 0; i < 450; ++i)
        longLayout->addWidget(new QLabel(QString("row-%1").arg(i, 3, 10, QChar('0'))));
    new ActivationReporter(&longWindow, "long");

    QWidget notes;
    notes.setWindowTitle("Notes");
    auto* notesLayout = new QVBoxLayout(&notes);
    notesLayout->addWidget(new QLabel("The plan for the weekend"));
    auto* note = new QLineEdit;
    note->setAccessibleName("Note");
    notesLayout->addWidget(note);
    QObject::connect(note, &QLineEdit::textChanged, [](const QString& text) { report("note:" + text); });
    new ActivationReporter(&notes, "notes");

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (length <= 0) {
            app.quit();
            return;
        }
        for (const QString& command : QString::fromUtf8(buffer, int(length)).split('\n', Qt::SkipEmptyParts)) {
            if (command == "show main")
                bringUp(&main, field);
            else if (command == "show login")
                bringUp(&login, password);
            else if (command == "show long")
                bringUp(&longWindow, &longWindow);
            else if (command == "show notes")
                bringUp(&notes, note);
            else if (command == "quit")
                app.quit();
        }
    });

    bringUp(&main, field);
    report("ready");
    return app.exec();
}
