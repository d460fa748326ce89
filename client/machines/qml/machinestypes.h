#pragma once

#include "machines/machine_picker_model.h"
#include "machines/machine_screen_model.h"
#include "machines/new_session_model.h"
#include "machines/path_picker_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tandry {

struct NewSessionModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::NewSessionModel)
    QML_NAMED_ELEMENT(NewSessionModel)
};

struct PathPickerModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::PathPickerModel)
    QML_NAMED_ELEMENT(PathPickerModel)
};

struct MachinePickerModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::MachinePickerModel)
    QML_NAMED_ELEMENT(MachinePickerModel)
};

struct MachineScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(tandry::MachineScreenModel)
    QML_NAMED_ELEMENT(MachineScreenModel)
};

// How the machine and folder pickers hand their choice back to the open new-session screen. The screen
// listens while it exists; with no screen open a choice goes nowhere.
class NewSessionCallbacks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void selectMachine(const QString& machineId) { emit machineSelected(machineId); }
    Q_INVOKABLE void selectPath(const QString& path) { emit pathSelected(path); }
signals:
    void machineSelected(const QString& machineId);
    void pathSelected(const QString& path);
};

} // namespace tandry
