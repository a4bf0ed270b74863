#pragma once
// The two singleton bases: InstanceMonoBase, a scene object that registers itself once and
// lives across scene changes, and CSingleton, a plain object made on first use.
#include <memory>

#include "platform/engine.h"
#include "platform/game_object.h"

namespace tf {

template <class T>
class InstanceMonoBase : public Behaviour {
  public:
    static inline Ref<T> Instance;

    void Awake() final {
        if (Instance && Instance.get() != static_cast<T*>(this)) {
            // The first one stays registered; a second copy goes away unawakened, and until the
            // end of the frame takes it, it must not start or update like the real one.
            setEnabled(false);
            engine().Destroy(gameObject());
            return;
        }
        Instance = static_cast<T*>(this);
        engine().DontDestroyOnLoad(gameObject());
        _Awake();
    }

  protected:
    virtual void _Awake() {}
};

template <class T>
class CSingleton {
  public:
    static T& Instance() {
        if (!_instance) _instance = std::make_unique<T>();
        return *_instance;
    }
    // Tests start each game from a fresh process state.
    static void ResetInstance() { _instance.reset(); }

  private:
    static inline std::unique_ptr<T> _instance;
};

}  // namespace tf
