#pragma once

#include <QObject>

#include <memory>

#include "program_fixture.h"

// A test class whose every test function meets the program's windows fresh: the fixture is made
// before each one and destroyed after it.
class ProgramTestCase : public QObject {
    Q_OBJECT

  private slots:
    void init() { program_ = std::make_unique<ProgramFixture>(); }
    void cleanup() { program_.reset(); }

  protected:
    std::unique_ptr<ProgramFixture> program_;
};
