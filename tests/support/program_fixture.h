// program_fixture.h - runs the program's callbacks on a fresh headless
// context, as GLUT would after start-up, for the scene and controls tests.
#pragma once

#include "box_reference.h"
#include "gl_context.h"
#include "glut_standin.h"

#include "controls.h"
#include "options.h"
#include "scene.h"
#include "setup.h"
#include "window_limit.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>

#ifndef QUENNIC_TEST_GL_API
#error "QUENNIC_TEST_GL_API names the kind of context the tests run on"
#endif

constexpr GlApi kTestApi = GlApi::QUENNIC_TEST_GL_API;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { start(240, 320); }

    // A new context of this size with OpenGL's defaults, as a new window
    // has, and the program's own state as at start-up.
    void open(int width, int height)
    {
        context_.reset();
        context_ = std::make_unique<HeadlessContext>(kTestApi, width, height);
        if (!context_->ok())
            GTEST_SKIP() << context_->failure();
        width_ = width;
        height_ = height;
        xrot = 0.0f;
        yrot = 0.0f;
        frontFaceCCW = true;
        windowLimit = {};
        standin::reset();
    }

    // open(), then init() and the first reshape(), as GLUT runs them.
    void start(int width, int height)
    {
        open(width, height);
        if (IsSkipped())
            return;
        init();
        reshape(width, height);
    }

    Image frame()
    {
        display();
        return readImage(width_, height_);
    }

    void turn(int steps)
    {
        for (int i = 0; i < steps; ++i)
            idle();
    }

    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<HeadlessContext> context_;
};
