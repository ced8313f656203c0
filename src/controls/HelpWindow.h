#pragma once

#include <QWidget>

#include <filesystem>
#include <string>

class MessageService;
class QTextBrowser;

// The program's help: a window that shows the pages of the help folder, one HTML page
// per help context number ("<number>.html") and "index.html" for the contents. The pages
// lie outside the program; a missing page is reported with a message box.
//
// F1 opens the page of the help context of the focused control, or of its nearest
// parent that has one (see setHelpContextID), else the contents, once the window is
// installed as an event filter of the application (installF1).
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(MessageService& messages, QWidget* parent = nullptr);

    // The help folder of a form: sysPath & formulario & "/QV747/" (sysPath ends with "/").
    static std::filesystem::path folderFor(const std::string& sysPath, const std::string& formulario,
                                           const std::string& program = "QV747");

    void setHelpFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    const std::filesystem::path& helpFolder() const { return folder_; }

    // The page of a context number, and of the contents (found case-insensitively).
    std::filesystem::path pageOf(int contextId) const;
    std::filesystem::path contentsPage() const;

    // Show the page in this window; false (after the message) when the page is missing.
    // Shown over a modal screen, the window is modal itself until it is closed.
    bool showContents();
    bool showContext(int contextId);
    bool showPage(const std::filesystem::path& page);

    // The help context number of a control (0: none), as a dynamic property.
    static void setHelpContextID(QWidget* widget, int contextId);
    static int helpContextID(const QWidget* widget);
    // The context that F1 uses for a control: its own, else its nearest parent's; 0: none.
    static int contextFor(const QWidget* widget);

    // Installs this window as the application's F1 handler.
    void installF1();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTextBrowser* browser() const { return browser_; }
    // The page shown last.
    const std::filesystem::path& currentPage() const { return current_; }

private:
    MessageService& messages_;
    std::filesystem::path folder_;
    std::filesystem::path current_;
    QTextBrowser* browser_;
};
