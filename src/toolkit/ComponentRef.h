#pragma once
// A reference to another component of the same form, which a form file gives by the component's
// name. The form builds its components one after another, so a name may stand for one built later:
// it is looked up in the form at first use. Never owns what it names.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace toolkit {

template <typename T> class ComponentRef {
public:
    explicit ComponentRef(const QWidget* owner) : owner_(owner) {}

    ComponentRef& operator=(T* component) {
        target_ = component;
        name_.clear();
        return *this;
    }
    void setName(const QString& name) {
        target_ = nullptr;
        name_ = name;
        resolve();
    }
    QString name() const {
        if (T* t = data())
            return t->objectName();
        return name_;
    }
    // The component, once a component of that name exists in the form.
    T* data() const {
        if (!target_ && !name_.isEmpty())
            resolve();
        return target_.data();
    }
    operator T*() const { return data(); }
    T* operator->() const { return data(); }

private:
    void resolve() const {
        if (!owner_ || name_.isEmpty())
            return;
        // By the class's name rather than qobject_cast: a designer plugin carries its own
        // copy of the classes, whose meta-objects are not the program's.
        const QObjectList found = owner_->window()->template findChildren<QObject*>(name_);
        for (QObject* o : found) {
            if (o->inherits(T::staticMetaObject.className())) {
                target_ = static_cast<T*>(o);
                name_.clear();
                return;
            }
        }
    }

    const QWidget* owner_;
    mutable QPointer<T> target_;
    mutable QString name_;
};

} // namespace toolkit
