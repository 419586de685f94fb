/*
 * Records drawing commands in order for later replay, counting open clip and opacity layers so
 * that pops never outnumber pushes.
 */
#include "vesk_ui/scene.hpp"

#include <algorithm>

namespace vesk_ui {

void Scene::clear()
{
    m_commands.clear();
    // The layer count resets with the commands, so each new frame starts balanced.
    m_open_layers = 0;
}

void Scene::fill_circle(Point center, double radius, Color color)
{
    // A rounded rect whose corner radius equals its radius; centre (10, 10) with radius 5 gives
    // the rect 5–15 on both axes.
    fill_rounded_rect({ center.x - radius, center.y - radius, center.x + radius, center.y + radius }, radius, color);
}

void Scene::stroke_path(std::vector<Point> points, double width, Color color, bool closed)
{
    add(scene::Path { std::move(points), width, color, closed, false });
}

void Scene::fill_path(std::vector<Point> points, Color color)
{
    add(scene::Path { std::move(points), 0, color, true, true });
}

void Scene::push_clip(Rect rect, double radius)
{
    add(scene::PushClip { rect, radius });
    ++m_open_layers;
}

void Scene::push_opacity(double opacity)
{
    // Out-of-range opacity is clamped, so 1.5 becomes 1 and -0.2 becomes 0.
    add(scene::PushOpacity { std::clamp(opacity, 0.0, 1.0) });
    ++m_open_layers;
}

void Scene::pop_layer()
{
    // An unmatched pop would unbalance the painter's state stack.
    if (m_open_layers == 0)
        return;
    add(scene::PopLayer {});
    --m_open_layers;
}

std::vector<std::string> Scene::texts() const
{
    std::vector<std::string> texts;
    for (auto const& command : m_commands) {
        if (auto const* run = std::get_if<scene::TextRun>(&command))
            texts.push_back(run->text);
    }
    return texts;
}

} // namespace vesk_ui
