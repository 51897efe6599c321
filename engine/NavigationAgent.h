// Navigation agent and obstacle: the settings of a unit that walks a navigation mesh and of a
// shape that blocks one, as data. Headless: there is no navigation mesh and no path finding, so an
// agent never moves by itself; a destination is held for whoever reads it, and warp() places the
// object at once.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Vector3.h"

class NavigationAgent : public Behaviour {
    ENGINE_COMPONENT(NavigationAgent)
    ENGINE_CLONEABLE(NavigationAgent)
public:
    float speed() const { return speed_; }
    void setSpeed(float v) { speed_ = v; }
    float angularSpeed() const { return angularSpeed_; }
    void setAngularSpeed(float v) { angularSpeed_ = v; }
    float acceleration() const { return acceleration_; }
    void setAcceleration(float v) { acceleration_ = v; }
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float v) { stoppingDistance_ = v; }
    float radius() const { return radius_; }
    void setRadius(float v) { radius_ = v; }
    float height() const { return height_; }
    void setHeight(float v) { height_ = v; }
    float baseOffset() const { return baseOffset_; }
    void setBaseOffset(float v) { baseOffset_ = v; }
    bool autoBraking() const { return autoBraking_; }
    void setAutoBraking(bool on) { autoBraking_ = on; }
    bool updatePosition() const { return updatePosition_; }
    void setUpdatePosition(bool on) { updatePosition_ = on; }
    bool updateRotation() const { return updateRotation_; }
    void setUpdateRotation(bool on) { updateRotation_ = on; }
    bool isStopped() const { return isStopped_; }
    void setStopped(bool on) { isStopped_ = on; }

    // Holds the destination (finite points only; others are refused and answer false).
    bool setDestination(const Vector3& p);
    bool hasDestination() const { return hasDestination_; }
    const Vector3& destination() const { return destination_; }
    void resetPath() { hasDestination_ = false; }
    // Places the object at p at once and drops the destination; false (nothing moved) for a
    // non-finite point or an agent on no object.
    bool warp(const Vector3& p);

private:
    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float baseOffset_ = 0.0f;
    bool autoBraking_ = true;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    bool isStopped_ = false;
    bool hasDestination_ = false;
    Vector3 destination_;
};

enum class NavigationObstacleShape : uint8_t { Capsule = 0, Box = 1 };

class NavigationObstacle : public Behaviour {
    ENGINE_COMPONENT(NavigationObstacle)
    ENGINE_CLONEABLE(NavigationObstacle)
public:
    NavigationObstacleShape shape() const { return shape_; }
    void setShape(NavigationObstacleShape s) { shape_ = s; }
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& c) { center_ = c; }
    // Box size; a capsule uses radius and height.
    const Vector3& size() const { return size_; }
    void setSize(const Vector3& s) { size_ = s; }
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }
    float height() const { return height_; }
    void setHeight(float h) { height_ = h; }
    bool carving() const { return carving_; }
    void setCarving(bool on) { carving_ = on; }

private:
    NavigationObstacleShape shape_ = NavigationObstacleShape::Capsule;
    Vector3 center_;
    Vector3 size_{1, 1, 1};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool carving_ = false;
};
