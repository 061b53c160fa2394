// The devices the page is tried on: what the browser reports, what the page must make of it (platform and
// model name, as the native program is told them with --platform and --device) and the logical screen the
// content size table must pick (a tall phone: 320 x 570; a 16:10 tablet: 320 x 512).
export const phone = {
  name: 'phone',
  userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36',
  viewport: { width: 412, height: 915, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true },
  platform: 'android',
  model: 'Pixel 8',
  content: { width: 320, height: 570 },
};

export const tablet = {
  name: 'tablet',
  userAgent: 'Mozilla/5.0 (Linux; Android 14; SM-X710) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Safari/537.36',
  viewport: { width: 800, height: 1280, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  platform: 'android',
  model: 'SM-X710',
  content: { width: 320, height: 512 },
};

export const profiles = [phone, tablet];

// The device's size in physical pixels, as the native program is told it with --device.
export function pixelSize(profile) {
  const { width, height, deviceScaleFactor } = profile.viewport;
  return { width: Math.round(width * deviceScaleFactor), height: Math.round(height * deviceScaleFactor) };
}
