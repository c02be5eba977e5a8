#pragma once
// The live objects a library handed out through a pointer: the registry keeps
// the one owner, so Destroy of an object it never made only clears the pointer.
#include <algorithm>
#include <list>
#include <memory>
#include <mutex>

namespace camvideo {

template <class Interface, class Object>
class Registry {
public:
    // Destroys what out already holds, then makes and registers a new object.
    void create(Interface** out) {
        if (!out) return;
        if (*out) destroy(out);
        auto object = std::shared_ptr<Object>(new Object(), [](Object* o) { o->ops->Destroy(o); });
        std::lock_guard lock(mutex_);
        objects_.push_back(object);
        *out = object.get();
    }
    void destroy(Interface** out) {
        if (!out) return;
        std::shared_ptr<Object> last;
        {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(objects_.begin(), objects_.end(),
                                   [&](const auto& o) { return static_cast<Interface*>(o.get()) == *out; });
            if (it != objects_.end()) {
                last = std::move(*it);
                objects_.erase(it);
            }
        }
        *out = nullptr;
        // last goes here, outside the lock: a part zoom's destruction talks to X.
    }

private:
    std::mutex mutex_;
    std::list<std::shared_ptr<Object>> objects_;
};

}  // namespace camvideo
