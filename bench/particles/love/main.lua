-- The particle benchmark's workload (bench/particles/particles_bench.cpp) in LOVE's ParticleSystem: every
-- particle lives 2 s, starts at 50..100 units/s in any direction, slows (damping 0.2), falls (49 units/s^2),
-- spins 90 deg/s from a random start, fades in and out and grows then shrinks. The emitter gives N
-- particles a life, so N are alive in steady state. Prints one line per measurement:
--   love <N> <repetition> <ns per particle> <us per update>
-- Arguments: repetitions (default 5).

local FRAME = 1 / 60
local LIFE = 2
local WARMUP_FRAMES = 150  -- 2.5 s

local function workload(image, n)
    local ps = love.graphics.newParticleSystem(image, math.floor(n * 1.05) + 16)
    ps:setEmissionRate(n / LIFE)
    ps:setEmitterLifetime(-1)
    ps:setParticleLifetime(LIFE, LIFE)
    ps:setDirection(-math.pi / 2)
    ps:setSpread(2 * math.pi)
    ps:setSpeed(50, 100)
    ps:setLinearDamping(0.2, 0.2)
    ps:setLinearAcceleration(0, 49, 0, 49)
    ps:setRotation(0, 2 * math.pi)
    ps:setSpin(math.pi / 2, math.pi / 2)
    ps:setSizes(0.5, 1, 0.5)
    ps:setSizeVariation(0.5)
    ps:setColors(1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0)
    ps:setPosition(0, 0)
    ps:start()
    for _ = 1, WARMUP_FRAMES do ps:update(FRAME) end
    return ps
end

function love.load(arg)
    local repetitions = tonumber(arg[1]) or 5
    local image = love.graphics.newImage(love.image.newImageData(8, 8))
    for _, n in ipairs({1000, 10000, 100000}) do
        local ps = workload(image, n)
        -- About a quarter of a second of updates per measurement.
        local frames = math.max(20, math.floor(7e6 / n))
        for r = 1, repetitions do
            local live = ps:getCount()
            local t0 = love.timer.getTime()
            for _ = 1, frames do ps:update(FRAME) end
            local seconds = love.timer.getTime() - t0
            local perUpdate = seconds / frames
            print(string.format("love %d %d %.4f %.3f", n, r, perUpdate / live * 1e9, perUpdate * 1e6))
        end
        ps:release()
    end
    io.stdout:flush()
    love.event.quit(0)
end
