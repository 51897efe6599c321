#pragma once
// What the lobby viewport needs of the manager of 2D skeletal animation objects: create a
// skin-render skeleton object from an asset path (loaded asynchronously), delete one by id
// (cancelling a pending load), and find the id of an object. The model runtime's manager provides
// it once it exists; until one is set, the viewport cannot show a lobby model and says so.
#include <cstdint>
#include <functional>
#include <string>

class SceneObject;

class LobbySpineService {
public:
    using Loaded = std::function<void(const std::string& path, SceneObject* obj, uint32_t id)>;

    virtual ~LobbySpineService() = default;
    // The id of the new object (0 when none could be requested); onLoaded runs on the main thread
    // once it is built.
    virtual uint32_t CreateSkineSpineObj(const std::string& path, Loaded onLoaded,
                                         const std::string& defaultAnimation) = 0;
    // Cancels a pending load or deletes the object (unload: its asset too); unknown ids do nothing.
    virtual void DelectSpineObj(uint32_t id, bool unload) = 0;
    // The id whose object this is; 0 when none.
    virtual uint32_t GetSpineID(SceneObject* obj) const = 0;

    // The process-wide manager (not owned); null when none is set.
    static LobbySpineService* Current() { return s_current; }
    static void SetCurrent(LobbySpineService* s) { s_current = s; }

private:
    static inline LobbySpineService* s_current = nullptr;
};
