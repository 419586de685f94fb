#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace vesk_ui::portal {

class PickChannel;
class PickScript;
class PickScriptState;
class PickReceiver;

/// One entry of a save dialog's list of file types: a name and the patterns it matches.
class FileFilter {
public:
    explicit FileFilter(std::string name);
    FileFilter glob(std::string pattern) &&;

    std::string const& name() const { return m_name; }
    std::vector<std::string> const& globs() const { return m_globs; }

    bool operator==(FileFilter const&) const = default;

private:
    std::string m_name;
    std::vector<std::string> m_globs;
};

/// The user chose a destination (a local path).
struct Picked {
    std::string path;
    bool operator==(Picked const&) const = default;
};
/// The user dismissed the dialog.
struct Cancelled {
    bool operator==(Cancelled const&) const = default;
};
/// The dialog could not be shown; the text says why.
struct Failed {
    std::string text;
    bool operator==(Failed const&) const = default;
};
/// How a dialog ends, as the request's thread sends it.
using PickAnswer = std::variant<Picked, Cancelled, Failed>;

/// The dialog is still open.
struct NothingYet {
    bool operator==(NothingYet const&) const = default;
};
/// The request's sending side went away without an answer.
struct Closed {
    bool operator==(Closed const&) const = default;
};
/// What polling a request's receiving end gives.
using PickOutcome = std::variant<NothingYet, Closed, Picked, Cancelled, Failed>;

/// A request for a save-file destination, built and then sent once.
///
/// How it works:
///   1. `send` starts a thread under `thread_name` and returns the receiving end at once;
///   2. the thread asks the desktop's file-chooser portal over the session bus; when the bus
///      has none, it has the application show Qt's own save dialog instead;
///   3. the answer arrives on a channel the program polls with `PickReceiver::try_receive`.
/// A request given a `PickScript` shows nothing: its thread answers what the script says.
class PickRequest {
public:
    /// Asks where to save: the dialog's title, its accept button's label, the file name offered.
    static PickRequest save(std::string title, std::string accept_label, std::string suggested_name);

    PickRequest filter(FileFilter filter) &&;
    PickRequest thread_name(std::string name) &&;
    PickRequest scripted(PickScript const& script) &&;
    /// Starts the request's thread. UI thread only.
    [[nodiscard]] PickReceiver send() &&;

    std::string const& title() const { return m_title; }
    std::string const& accept_label() const { return m_accept_label; }
    std::string const& suggested_name() const { return m_suggested_name; }
    std::vector<FileFilter> const& filters() const { return m_filters; }
    std::string const& thread_name() const { return m_thread_name; }

private:
    PickRequest() = default;

    std::string m_title;
    std::string m_accept_label;
    std::string m_suggested_name;
    std::vector<FileFilter> m_filters;
    std::string m_thread_name = "vesk-pick";
    std::shared_ptr<PickScriptState> m_script;
};

/// The program's end of a sent request. Destroying it dismisses a dialog that is still open and
/// joins the request's thread. UI thread only.
class PickReceiver {
public:
    PickReceiver(std::shared_ptr<PickChannel> channel, std::thread thread);
    PickReceiver(PickReceiver&&) noexcept = default;
    PickReceiver& operator=(PickReceiver&&) = delete;
    ~PickReceiver();

    /// The answer if it has arrived; never waits.
    PickOutcome try_receive();

private:
    std::shared_ptr<PickChannel> m_channel;
    std::thread m_thread;
};

/// Answers requests in place of the desktop, in tests. Copies share one script; a request given
/// it waits on its own thread until the test answers or closes.
class PickScript {
public:
    /// What a request asked, and the system's name of the thread that asked it.
    struct Asked {
        PickRequest request;
        std::string thread_name;
    };

    PickScript();

    void answer(PickAnswer answer) const;
    /// The request's sending side goes away without an answer.
    void close() const;
    /// Blocks until a request has asked.
    Asked wait_until_asked() const;

    std::shared_ptr<PickScriptState> const& state() const { return m_state; }

private:
    std::shared_ptr<PickScriptState> m_state;
};

} // namespace vesk_ui::portal
