#pragma once

#include "shell/CommandContext.h"
#include "shell/MainFeature.h"

#include <QMainWindow>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class IniFile;
class ProgramPaths;
struct MainPopups;

// What the main window's own features (tree, monitor, search, profiles,
// options, menus, help) see of it: the command context, the hooks of the
// start-up sequence, languages and shutdown, and its controls by their design
// names. Features never include the window's generated form, so the frame's
// layout can change without touching them.
class MainFrame : public CommandContext
{
public:
    // The services a feature carries out for the frame (see CommandContext).
    enum class Service {
        BaueListe,
        ErmittleDB,
        MakeTitle,
        MakeTableEdit,
        RefreshStructure,
        LoadStructure, // the structure of the current table, without its indexes
        EnableMenu,
        DisableMenu,
        EnableButtons,
        DisableButtons,
    };

    virtual QMainWindow &Window() = 0;
    virtual const ProgramPaths &Paths() const = 0;
    virtual IniFile &SettingsFile() const = 0;

    // A control of the main window by its design name; a missing one is a
    // programming error and throws std::logic_error.
    template <class T> T *Control(const char *name) const
    {
        T *control = findControl<T>(name);
        if (!control)
            throw std::logic_error(std::string("main window has no control ") + name);
        return control;
    }

    // --- shared state of the features
    // The database of the profile of the last connection attempt; when not
    // empty, the tree shows only that database.
    virtual const QString &ProfileDatabase() const = 0;
    virtual void SetProfileDatabase(const QString &name) = 0;
    virtual void SetMarkup(const MarkupSettings &markup) = 0;
    virtual MainPopups &Popups() const = 0;

    // --- languages, help, look
    // Applies a language to every window: the listeners, the window captions,
    // then the captions and hints of every tagged control.
    virtual void ChangeLan(const QString &language) = 0;
    virtual void AppHelp(const QString &hint) = 0;
    virtual void OeffneLink(const QString &address) = 0; // failures are not reported
    virtual void ShowButtonBar(bool visible) = 0;
    virtual void SetMenuLook(bool flat) = 0;
    virtual void ShowMonitorPanel(bool visible) = 0;
    virtual void ShowQueryPanel(bool visible) = 0;
    // Ends the program: the event loop stops once control returns to it.
    virtual void Terminate() = 0;
    virtual bool Terminated() const = 0;

    // --- hooks
    virtual void Provide(Service service, std::function<void()> run) = 0;
    virtual void ProvideLog(std::function<void(const QString &sql, const QString &affectedRows)> log) = 0;
    // Told after MainServer connected (true) or disconnected (false).
    virtual void AddConnectionListener(std::function<void(bool connected)> listener) = 0;
    virtual void AddStartupStep(StartupStep step, std::function<void()> run) = 0;
    virtual void AddLanguageListener(std::function<void(const QString &language)> listener) = 0;
    // Runs when the main window is hidden at the end, before the connection closes.
    virtual void AddShutdownStep(std::function<void()> step) = 0;

    // --- features
    virtual void AddFeature(std::unique_ptr<MainFeature> feature) = 0;
    template <class F> F &AddFeature()
    {
        auto feature = std::make_unique<F>(*this);
        F &ref = *feature;
        AddFeature(std::move(feature));
        return ref;
    }
    template <class F> F *Feature() const
    {
        for (MainFeature *f : features())
            if (auto *p = dynamic_cast<F *>(f))
                return p;
        return nullptr;
    }

protected:
    virtual QObject *findControlObject(const char *name) const = 0;
    virtual std::vector<MainFeature *> features() const = 0;

private:
    template <class T> T *findControl(const char *name) const
    {
        return qobject_cast<T *>(findControlObject(name));
    }
};
