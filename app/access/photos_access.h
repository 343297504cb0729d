#pragma once
// Where the Photos library lies and whether the application can read it now. A library is a folder here
// (copied from a Mac, or on a connected disk); access is granted when its database opens for reading.
// Every reader of Photos data opens library(). One model for the application, on the GUI thread; the
// test of the library runs on a pool thread, and the verdict comes back to the GUI thread.
#include <QObject>
#include <QString>
#include <filesystem>

#include "app/access/access_platform.h"

namespace rirazovar {

class PhotosAccess : public QObject {
    Q_OBJECT
public:
    enum class State {
        checking,         // nothing decided yet; never set again
        needsPermission,  // the system has not been asked (no such question on this system)
        photosDenied,     // the system refuses access (no such refusal on this system)
        granted,          // the library's database opens for reading
        denied,           // the library is there, but its database cannot be read now
        libraryMissing,   // there is no library where it is looked for
    };
    Q_ENUM(State)

    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(std::filesystem::path library READ library NOTIFY libraryChanged)
    Q_PROPERTY(bool visitedSettings READ visitedSettings NOTIFY visitedSettingsChanged)

    // The setting that holds the path of a library the user chose.
    static constexpr const char* libraryKey = "photosLibraryPath";

    // The application's one model, made on first use with the system's platform and kept for the life of
    // the process.
    [[nodiscard]] static PhotosAccess& shared();

    // The library of the setting "photosLibraryPath", else the default one; probes at once and again
    // whenever the application becomes active. Tests make their own models over their own platform.
    explicit PhotosAccess(QObject* parent = nullptr);
    explicit PhotosAccess(AccessPlatform platform, QObject* parent = nullptr);

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] const std::filesystem::path& library() const { return library_; }
    // True once the user opened the system's settings from here in this run; never stored.
    [[nodiscard]] bool visitedSettings() const { return visitedSettings_; }
    // The current user's home folder, as the platform says.
    [[nodiscard]] std::filesystem::path homeFolder() const;

    // The library a user of this computer has when none was chosen: Pictures/Photos Library.photoslibrary
    // in the home folder (by default the current user's).
    [[nodiscard]] static std::filesystem::path defaultLibraryURL();
    [[nodiscard]] static std::filesystem::path defaultLibraryURL(const std::filesystem::path& home);

    // Decides the state again: the system's answer first, then, when it allows access, a test of the
    // current library off the GUI thread. The previous verdict stays until the test reports. Does nothing
    // while a test runs. Every test that finds the library readable asks the photo cache to warm itself.
    void probe();
    // Lets the user choose another library folder, starting beside the current one; a choice is stored and
    // probed, a cancel changes nothing.
    void chooseLibrary();
    // The user went to the system's settings for photos. There is no such page on this system: only
    // visitedSettings() changes.
    void openSettings();
    // Starts a new instance of the application and quits this one.
    void relaunch();

    // The verdict for a library: granted when its database opens for reading, denied when opening is
    // refused (EPERM, EACCES) or fails otherwise while the library folder exists, else libraryMissing.
    [[nodiscard]] static State testLibrary(const std::filesystem::path& database, const std::filesystem::path& library,
                                           const std::function<int(const std::filesystem::path&)>& openForReading =
                                               AccessPlatform::openFileForReading);

signals:
    void stateChanged();
    void libraryChanged();
    void visitedSettingsChanged();

private:
    void setState(State state);
    void setLibrary(const std::filesystem::path& library);
    void finishProbe(State result, const std::filesystem::path& tested);

    AccessPlatform platform_;
    State state_ = State::checking;
    std::filesystem::path library_;
    bool visitedSettings_ = false;
    bool probing_ = false;
};

}  // namespace rirazovar
