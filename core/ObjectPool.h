/*
 * Recycles objects through two lists, one for those handed out and one for those at rest. Spawn
 * prefers a resting object and creates one only when none is left; Despawn moves it back, and
 * Release passes the resting ones to the destroy callable. The lists change before the spawn and
 * despawn callables run, so these see updated counts. Nothing here locks, so concurrent use needs
 * outside locking.
 */
#pragma once
// A keyed pool driven by four callables. T is a handle type with a null value (a pointer or a
// shared pointer); the pool keeps handles and never owns what they point to.
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Logger.h"

template <class K, class T>
class ObjectPool {
public:
    using OnCreateObjectDelegate = std::function<T(const K&)>;
    using OnSpawnObjectDelegate = std::function<void(const T&)>;
    using OnDespawnObjectDelegate = std::function<void(const T&)>;
    using OnDestroyObjectDeletate = std::function<void(const T&)>;

    ObjectPool(K key, OnCreateObjectDelegate onCreate, OnSpawnObjectDelegate onSpawn,
               OnDespawnObjectDelegate onDespawn, OnDestroyObjectDeletate onDestroy)
        : _key(std::move(key)),
          _onCreateObjectFunction(std::move(onCreate)),
          _onSpawnObjectFunction(std::move(onSpawn)),
          _onDespawnObjectFunction(std::move(onDespawn)),
          _onDestroyObjectFunction(std::move(onDestroy)) {}

    const K& Key() const { return _key; }
    int Count() const { return SpawnCount() + DespawnCount(); }
    int SpawnCount() const { return static_cast<int>(_lstSpawnObject.size()); }
    int DespawnCount() const { return static_cast<int>(_lstDespawnObject.size()); }

    T Spawn() {
        T obj{};
        // Last in, first out: after Despawn(a) and Despawn(b), the next Spawn returns b.
        if (!_lstDespawnObject.empty()) {
            obj = _lstDespawnObject.back();
            _lstDespawnObject.pop_back();
        } else if (_onCreateObjectFunction) {
            obj = _onCreateObjectFunction(_key);
        } else {
            return T{};
        }
        // A null from the create callable goes straight to the caller, unlisted and without the
        // spawn callable, so callers must test the result.
        if (obj == nullptr) return obj;
        _lstSpawnObject.push_back(obj);
        if (_onSpawnObjectFunction) _onSpawnObjectFunction(obj);
        return obj;
    }

    void Despawn(const T& obj) { Despawn(obj, true); }
    void Despawn(const T& obj, bool checkSource) {
        if (obj == nullptr) return;
        // A linear search, so the cost of a despawn grows with the number of objects handed out.
        auto it = std::find(_lstSpawnObject.begin(), _lstSpawnObject.end(), obj);
        if (it != _lstSpawnObject.end()) {
            _lstSpawnObject.erase(it);
        } else if (checkSource) {
            Logger::LogError("ObjectPool[{0}_{1}] Despawn {2} error : unknow source pool object",
                             std::string(typeid(ObjectPool).name()), Text(_key), Text(obj));
        }
        _lstDespawnObject.push_back(obj);
        if (_onDespawnObjectFunction) _onDespawnObjectFunction(obj);
    }

    void Release() { Release(true); }
    void Release(bool includeSpawnObjects) {
        // Each Despawn removes the front element, which ends the loop. The T(...) copy is needed
        // because Despawn takes a reference and erases that very element before using the handle
        // again.
        if (includeSpawnObjects) {
            while (!_lstSpawnObject.empty()) Despawn(T(_lstSpawnObject.front()));
        }
        if (_onDestroyObjectFunction) {
            for (const T& obj : _lstDespawnObject) _onDestroyObjectFunction(obj);
        }
        _lstDespawnObject.clear();
    }

private:
    // Log text for keys and handles of any type: the value where the type can be streamed, so an
    // int key 7 gives "7", else the type's name. The choice is made at compile time, so T and K
    // need no stream operator.
    template <class V>
    static std::string Text(const V& v) {
        if constexpr (requires(std::ostream & os) { os << v; }) {
            std::ostringstream os;
            os << v;
            return os.str();
        } else {
            return typeid(V).name();
        }
    }

    K _key;
    std::vector<T> _lstSpawnObject;    // handed out
    std::vector<T> _lstDespawnObject;  // resting
    OnCreateObjectDelegate _onCreateObjectFunction;
    OnSpawnObjectDelegate _onSpawnObjectFunction;
    OnDespawnObjectDelegate _onDespawnObjectFunction;
    OnDestroyObjectDeletate _onDestroyObjectFunction;
};
