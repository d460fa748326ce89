'use strict';
// GET /v1/link-preview?url=: what a page says of itself, for the previews under Rooms messages. The stand-in
// reads no pages: an address whose path holds "/preview/" gets a made-up preview of its host (with the address
// its `image` query names as its picture, as a page's own would), any other http(s) address a 404, anything
// else a 400. Every asked address is kept per account (`linkPreviewsAsked`), so tests
// see which previews a screen loaded.

const { HttpError } = require('./http-util');

function addLinkPreviewRoutes(router, authed) {
  router.add(
    'GET',
    '/v1/link-preview',
    authed(({ account, query }) => {
      let url;
      try {
        url = new URL(query.get('url') || '');
      } catch {
        throw new HttpError(400, 'Invalid url');
      }
      if (url.protocol !== 'https:' && url.protocol !== 'http:') throw new HttpError(400, 'Invalid url');
      account.linkPreviewsAsked = (account.linkPreviewsAsked || []).concat(url.href).slice(-200);
      if (!url.pathname.includes('/preview/')) throw new HttpError(404, 'No preview');
      const host = url.hostname.replace(/^www\./, '');
      const preview = {
        title: 'A page on ' + host,
        description: 'What ' + url.pathname + ' says about itself, in a sentence or two.',
        siteName: host,
      };
      if (url.searchParams.get('image')) preview.image = url.searchParams.get('image');
      return preview;
    }),
  );
}

module.exports = { addLinkPreviewRoutes };
